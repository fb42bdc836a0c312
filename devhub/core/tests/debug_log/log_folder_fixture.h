// A private temporary folder, "DiagPath" and TMPDIR for one test process.
// The log chooses its file at its first record, so every case runs in its
// own process (as CTest runs them) and sets the stage before logging.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/types/wintypes.h"

class LogFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes "DiagPath" as a value of the given type.
    void SetDiagPath(const std::string& value, DWORD dwType = 1 /* REG_SZ */);
    static std::string ReadFile(const std::string& path);

    std::string m_root;     // removed after the test
    std::string m_logDir;   // a folder to name in "DiagPath"
    std::string m_tempDir;  // TMPDIR
};
