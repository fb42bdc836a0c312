// Starting a program the way the shell does: a file and its parameter text.
#pragma once

#include "platform/types/wintypes.h"

constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x00000040;
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr INT_PTR SE_ERR_FNF = 2;
constexpr INT_PTR SE_ERR_ACCESSDENIED = 5;
constexpr INT_PTR SE_ERR_NOASSOC = 31;
constexpr DWORD ERROR_NO_ASSOCIATION = 1155;

struct SHELLEXECUTEINFOW {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    void* lpIDList;
    LPCWSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    HANDLE hIconOrMonitor;
    HANDLE hProcess;
};

// Starts lpFile, a program named by its full path (nothing is searched for:
// a relative name fails with ERROR_FILE_NOT_FOUND), with the verb "open"
// (or none; another verb fails with ERROR_NO_ASSOCIATION). No command
// interpreter sees anything: the program gets lpParameters as one argument,
// as it is. A program of the machine's file system ("C:\...") is started by
// the machine; a host program directly, and reaped when it ends. With
// SEE_MASK_NOCLOSEPROCESS, hProcess is the program's process handle (the
// caller closes it; it need not wait). hInstApp is greater than 32 on
// success, SE_ERR_FNF or SE_ERR_ACCESSDENIED on failure.
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* pExecInfo);
