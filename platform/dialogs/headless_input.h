// The lines of a headless script, read on a thread of their own (reading
// standard input blocks) and handed to the user-interface thread one at a
// time. Input is taken in bounded portions: a line longer than
// kMaxHeadlessLineChars is skipped (and reported as such), and the reader
// stops reading ahead while kMaxQueuedHeadlessLines wait to be taken.
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

inline constexpr size_t kMaxHeadlessLineChars = 4096;
inline constexpr size_t kMaxQueuedHeadlessLines = 1024;

struct HeadlessLine {
    size_t number = 0;      // from 1
    std::string text;       // without the line end; empty when too long
    bool too_long = false;  // longer than kMaxHeadlessLineChars: skipped
};

class HeadlessInput {
public:
    // Starts reading at once. wake is called on the reader thread after each
    // line and once at the end of the input; it must stay callable for as
    // long as the reader may run (post to a window, not touch an object).
    HeadlessInput(std::istream& in, std::function<void()> wake);
    // Stops the reader from reading ahead, then joins it when the input has
    // ended or cannot block (anything but standard input); a reader blocked
    // on standard input is left to end with the process.
    ~HeadlessInput();
    HeadlessInput(const HeadlessInput&) = delete;
    HeadlessInput& operator=(const HeadlessInput&) = delete;

    // The next line, if one has been read. Any thread.
    std::optional<HeadlessLine> Next();
    bool HasLine() const;
    // True once the input has ended and every line has been taken.
    bool Exhausted() const;

    // The lines and the end flag, shared with the reader thread, which may
    // outlive this object.
    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    std::thread m_reader;
    bool m_may_block;
};
