// The system's texts of its error numbers, and local memory.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/sysinfo/sysinfo.h"
#include "platform/types/wstr.h"

namespace {

// The table is built once, on first use, and is never changed afterwards.
const std::map<DWORD, const char*>& SystemMessages() {
    static const std::map<DWORD, const char*> messages = {
        {0, "The operation completed successfully."},
        {1, "Incorrect function."},
        {2, "The system cannot find the file specified."},
        {3, "The system cannot find the path specified."},
        {5, "Access is denied."},
        {6, "The handle is invalid."},
        {8, "Not enough memory resources are available to process this command."},
        {13, "The data is invalid."},
        {14, "Not enough memory resources are available to complete this operation."},
        {31, "A device attached to the system is not functioning."},
        {50, "The request is not supported."},
        {87, "The parameter is incorrect."},
        {122, "The data area passed to a system call is too small."},
        {126, "The specified module could not be found."},
        {127, "The specified procedure could not be found."},
        {170, "The requested resource is in use."},
        {234, "More data is available."},
        {259, "No more data is available."},
        {1167, "The device is not connected."},
        {1168, "Element not found."},
        {1170, "The property set specified does not exist on the object."},
        {1332, "No mapping between account names and security IDs was done."},
        {1460, "This operation returned because the timeout period expired."},
    };
    return messages;
}

}  // namespace

DWORD FormatMessageW(DWORD dwFlags, LPCVOID, DWORD dwMessageId, DWORD, LPWSTR lpBuffer, DWORD nSize, void*) {
    // Only the system source is served. lpSource, the language and Arguments are never read.
    if ((dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || lpBuffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto found = SystemMessages().find(dwMessageId);
    if (found == SystemMessages().end()) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    // The appended "\r\n" counts in the length. For example, "Access is denied." is 17 characters,
    // so the text is 19 and 19 is returned.
    const wstring16 text = to_wide(found->second) + u"\r\n";
    if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        // nSize acts as a minimum size for the allocated block. With nSize 0 and a 19-character
        // text, 20 characters are allocated.
        const size_t units = std::max<size_t>(text.size() + 1, nSize);
        // Zero-filling leaves the terminator in place even where the copy is shorter than the
        // block.
        auto* block = static_cast<WCHAR*>(LocalAlloc(LMEM_ZEROINIT, units * sizeof(WCHAR)));
        if (block == nullptr) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        wstr_copy(block, units, text);
        *reinterpret_cast<WCHAR**>(lpBuffer) = block;
    } else {
        // The text needs room for its terminator. A 19-character text needs nSize of at least 20,
        // so nSize 19 fails.
        if (nSize <= text.size()) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        wstr_copy(lpBuffer, nSize, text);
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(text.size());
}

HLOCAL LocalAlloc(UINT uFlags, size_t uBytes) {
    // A request for zero bytes still gets one byte, so success never looks like the null failure
    // result.
    void* block = std::malloc(uBytes == 0 ? 1 : uBytes);
    if (block == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (uFlags & LMEM_ZEROINIT) std::memset(block, 0, uBytes == 0 ? 1 : uBytes);
    return block;
}

HLOCAL LocalFree(HLOCAL hMem) {
    // free does nothing with null. Null is returned whatever was passed in.
    std::free(hMem);
    return nullptr;
}
