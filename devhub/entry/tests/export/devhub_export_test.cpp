// The shared library as a program sees it: one export and nothing else, found
// by name through the platform's loader.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "include/devhub.h"
#include "platform/loader/loader.h"

namespace {

std::string LibraryPath() {
    WCHAR szExe[1024] = {};
    const DWORD dwLength = GetModuleFileNameW(nullptr, szExe, 1024);
    std::string path;
    for (DWORD i = 0; i < dwLength; ++i) path += static_cast<char>(szExe[i]);
    return path.substr(0, path.find_last_of('/') + 1) + "libdevhub.so";
}

std::vector<std::string> DefinedDynamicSymbols(const std::string& library) {
    std::vector<std::string> symbols;
    FILE* pipe = popen(("nm -D --defined-only '" + library + "'").c_str(), "r");
    if (pipe == nullptr) return symbols;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        symbols.push_back(text.substr(text.find_last_of(' ') + 1));
    }
    pclose(pipe);
    return symbols;
}

TEST(DevhubExport, TheFactoryFunctionIsTheOnlyDefinedDynamicSymbol) {
    EXPECT_EQ(std::vector<std::string>{"CreateDeviceManagerFactory"}, DefinedDynamicSymbols(LibraryPath()));
}

// Each call is a client of its own; the factory goes with the last
// client's Release, and the next call makes a new one.
TEST(DevhubExport, ExportGivesTheSameFactoryUntilEveryClientHasReleasedIt) {
    HMODULE hModule = LoadLibraryExW(u"devhub.dll", nullptr, 0);
    ASSERT_NE(nullptr, hModule);
    auto pfnCreate = reinterpret_cast<PFN_CreateDeviceManagerFactory>(
        GetProcAddress(hModule, kCreateDeviceManagerFactoryName));
    ASSERT_NE(nullptr, pfnCreate);
    IOrvDeviceManagerFactory* pFirst = nullptr;
    IOrvDeviceManagerFactory* pSecond = nullptr;
    ASSERT_EQ(0, pfnCreate(&pFirst));
    ASSERT_EQ(0, pfnCreate(&pSecond));
    EXPECT_EQ(pFirst, pSecond);
    EXPECT_EQ(0, pFirst->Release());
    EXPECT_EQ(0, pSecond->Release());
    IOrvDeviceManagerFactory* pThird = nullptr;
    ASSERT_EQ(0, pfnCreate(&pThird));
    EXPECT_NE(nullptr, pThird);
    EXPECT_EQ(0, pThird->Release());
    EXPECT_EQ(-1, pfnCreate(nullptr));
    FreeLibrary(hModule);
}

}  // namespace
