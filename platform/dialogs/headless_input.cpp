// The reader thread of the headless front end.
#include "platform/dialogs/headless_input.h"

#include <condition_variable>
#include <deque>
#include <iostream>
#include <limits>
#include <mutex>
#include <vector>

// Shared with the reader thread, which may outlive the front end.
struct HeadlessInput::Shared {
    std::mutex mutex;
    std::condition_variable room;  // a line was taken, or reading was stopped
    std::deque<HeadlessLine> lines;
    bool ended = false;
    bool stopped = false;
    std::function<void()> wake;
};

namespace {

// Reads one line into *line; false at the end of the input. A line too long
// for the buffer is passed over up to its end and marked.
bool ReadLine(std::istream& in, std::vector<char>& buffer, HeadlessLine* line) {
    in.getline(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto extracted = static_cast<size_t>(in.gcount());
    if (in.bad() || (extracted == 0 && in.eof())) return false;
    if (in.fail() && !in.eof()) {
        in.clear();
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        line->too_long = true;
        return true;
    }
    // Without eof the line end was taken too.
    line->text.assign(buffer.data(), in.eof() ? extracted : extracted - 1);
    if (!line->text.empty() && line->text.back() == '\r') line->text.pop_back();
    if (line->text.size() > kMaxHeadlessLineChars) {
        line->text.clear();
        line->too_long = true;
    }
    return true;
}

void ReadLines(std::istream& in, const std::shared_ptr<HeadlessInput::Shared>& shared) {
    // Room for the longest line, a CR before its end, and the terminator.
    std::vector<char> buffer(kMaxHeadlessLineChars + 2);
    for (size_t number = 1;; ++number) {
        HeadlessLine line;
        line.number = number;
        if (!ReadLine(in, buffer, &line)) break;
        {
            std::unique_lock lock(shared->mutex);
            shared->room.wait(lock, [&] { return shared->stopped || shared->lines.size() < kMaxQueuedHeadlessLines; });
            if (shared->stopped) return;
            shared->lines.push_back(std::move(line));
        }
        shared->wake();
    }
    {
        std::lock_guard lock(shared->mutex);
        shared->ended = true;
    }
    shared->wake();
}

}  // namespace

HeadlessInput::HeadlessInput(std::istream& in, std::function<void()> wake)
    : m_shared(std::make_shared<Shared>()), m_may_block(in.rdbuf() == std::cin.rdbuf()) {
    m_shared->wake = std::move(wake);
    m_reader = std::thread([&in, shared = m_shared] { ReadLines(in, shared); });
}

HeadlessInput::~HeadlessInput() {
    bool ended = false;
    {
        std::lock_guard lock(m_shared->mutex);
        ended = m_shared->ended;
        m_shared->stopped = true;
    }
    m_shared->room.notify_all();
    if (ended || !m_may_block) {
        m_reader.join();
    } else {
        m_reader.detach();
    }
}

std::optional<HeadlessLine> HeadlessInput::Next() {
    std::optional<HeadlessLine> line;
    {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->lines.empty()) {
            return std::nullopt;
        }
        line = std::move(m_shared->lines.front());
        m_shared->lines.pop_front();
    }
    m_shared->room.notify_all();
    return line;
}

bool HeadlessInput::HasLine() const {
    std::lock_guard lock(m_shared->mutex);
    return !m_shared->lines.empty();
}

bool HeadlessInput::Exhausted() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->ended && m_shared->lines.empty();
}
