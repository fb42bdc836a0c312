// A world for tests of the speakerphone test's audio: the simulated machine
// with a speakerphone and on-board audio, its sound running faster than
// real time, the component runtime on the test's thread, temporary files in
// a folder of the test's own, and a window that keeps what is posted to it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windows/winuser.h"
#include "testing/scratch_folder.h"
#include "testing/watchdog.h"

class SpeakerphoneWorldTest : public ::testing::Test {
protected:
    static constexpr double kAudioSpeed = 12;
    static constexpr const char* kWorld = "device mx7700-speakerphone\ndevice onboard-audio\n";

    void SetUp() override;
    void TearDown() override;

    void UseWorld(const std::string& scenario_lines);
    void Sim(const std::string& command);
    // A path in the test's folder.
    std::u16string PathOf(const std::string& name) const { return folder.WideFile(name); }

    ScratchFolder folder;
    ScopedTempDir tempDir;
    Watchdog watchdog{std::chrono::seconds(90), "speakerphone test"};
};

// A message-only window that keeps what is posted to it.
class PostedMessages {
public:
    PostedMessages();
    ~PostedMessages();
    PostedMessages(const PostedMessages&) = delete;
    PostedMessages& operator=(const PostedMessages&) = delete;

    HWND hwnd() const { return m_hwnd; }
    // Pumps the thread's messages until one with this number arrived (it is
    // taken from the kept ones); false after timeout_ms.
    bool WaitFor(UINT message, MSG* msg, int timeout_ms = 30000);
    // Pumps for a while and returns what arrived meanwhile.
    std::vector<MSG> Collect(int milliseconds);

private:
    static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND m_hwnd = nullptr;
    std::vector<MSG> m_kept;
};

// The file's bytes, or empty when it is missing.
std::vector<BYTE> FileBytes(const std::u16string& path);
