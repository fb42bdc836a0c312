// A private folder, temporary folder (TMPDIR), working folder and "DiagPath"
// for one test process. The log chooses its file at its first record, so
// every case runs in its own process (as CTest runs them) and sets the stage
// before logging.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/types/wintypes.h"

class LogFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes "DiagPath" as a value of the given type (a string value with or
    // without its terminator; any other type as a number).
    void SetDiagPath(const std::string& value, DWORD dwType = 1 /* REG_SZ */, bool bTerminated = true);
    static std::string ReadFile(const std::string& path);
    // Every regular file below m_root, by its path relative to m_root, with
    // its contents: shows where records went and that they went nowhere else.
    std::map<std::string, std::string> FilesUnderRoot() const;

    std::string m_root;     // the working folder during the test; removed after it
    std::string m_logDir;   // "diag", a folder for "DiagPath" to name files in
    std::string m_tempDir;  // "temp", TMPDIR

private:
    std::string m_savedWorkingFolder;
};
