// Access tokens of processes and their user.
#include <cstring>
#include <memory>

#include "platform/process/process_object.h"
#include "platform/security/account_sids.h"
#include "platform/security/security.h"
#include "platform/sync/kernel_object.h"

namespace {

// A token keeps only the uid its process had when the token was opened; the uid is copied in and
// is const.
class TokenObject final : public KernelObject {
public:
    explicit TokenObject(std::uint32_t uid) : m_uid(uid) {}
    std::uint32_t uid() const { return m_uid; }

private:
    const std::uint32_t m_uid;
};

}  // namespace

// DesiredAccess is unnamed and never checked, so every access mask is accepted.
BOOL OpenProcessToken(HANDLE ProcessHandle, DWORD, HANDLE* TokenHandle) {
    if (TokenHandle == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *TokenHandle = nullptr;
    // Any handle the process table does not resolve, null included, gives ERROR_INVALID_HANDLE.
    const auto process = platform::process::ProcessOfHandle(ProcessHandle);
    if (!process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *TokenHandle = RegisterKernelObject(std::make_shared<TokenObject>(process->uid));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL GetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass, LPVOID TokenInformation,
                         DWORD TokenInformationLength, DWORD* ReturnLength) {
    // The handle is checked before the class, so a bad handle reports ERROR_INVALID_HANDLE
    // whatever class is asked for.
    auto token = LookupKernelObjectAs<TokenObject>(TokenHandle);
    if (!token) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (TokenInformationClass != TokenUser || ReturnLength == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::vector<BYTE> sid = platform::security::SidOfUid(token->uid());
    // The size is reported before the buffer check, so a call with a null buffer still learns it.
    const DWORD needed = static_cast<DWORD>(sizeof(TOKEN_USER) + sid.size());
    *ReturnLength = needed;
    if (TokenInformation == nullptr || TokenInformationLength < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* user = static_cast<TOKEN_USER*>(TokenInformation);
    BYTE* sidBytes = static_cast<BYTE*>(TokenInformation) + sizeof(TOKEN_USER);
    // The SID is placed right after the TOKEN_USER, and User.Sid points to it there, so the result
    // only reads correctly in this same buffer.
    std::memcpy(sidBytes, sid.data(), sid.size());
    user->User.Sid = sidBytes;
    user->User.Attributes = 0;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
