// Linked into every test program: the process gets a temporary folder of
// its own (TMPDIR) under the machine's, and removes it with everything in
// it when the tests end, so that what the code under test writes there
// (beep files, recordings, logs) never piles up in the machine's folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class PrivateTempFolder : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "project-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << "no private temporary folder";
        m_path = pattern;
        if (const char* pszOld = std::getenv("TMPDIR")) m_old = pszOld;
        ::setenv("TMPDIR", m_path.c_str(), 1);
    }
    void TearDown() override {
        if (m_path.empty()) return;
        if (m_old.empty()) ::unsetenv("TMPDIR");
        else ::setenv("TMPDIR", m_old.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

private:
    std::string m_path;
    std::string m_old;
};

[[maybe_unused]] ::testing::Environment* const g_pPrivateTempFolder =
    ::testing::AddGlobalTestEnvironment(new PrivateTempFolder);

}  // namespace
