// Points the debug log at a private folder and reads back what was written
// since the capture began. The folder is one per test process (the log picks
// its folder once, at the first record), so create a capture before anything
// logs; later captures share the folder and see only their own records.
#pragma once

#include <string>

namespace testing_support {

class LogCapture {
public:
    LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::string& Folder() const;
    std::string FilePath() const { return Folder() + "/ZemDebugOut.txt"; }
    // What was logged since this capture began.
    std::string Text() const;
    bool Contains(const std::string& message) const { return Text().find(message) != std::string::npos; }

private:
    size_t m_start = 0;
};

}  // namespace testing_support
