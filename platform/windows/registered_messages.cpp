// RegisterWindowMessageW: process-wide message numbers for names, so that
// independent parts of the program agree on a message without sharing code.
#include <mutex>
#include <unordered_map>

#include "platform/windows/name_key.h"
#include "platform/windows/winuser.h"

namespace {

struct RegisteredMessages {
    std::mutex mutex;
    std::unordered_map<std::u16string, UINT> numbers;  // by NameKey
    UINT next = REGISTERED_MESSAGE_FIRST;
};

RegisteredMessages& Messages() {
    static RegisteredMessages* messages = new RegisteredMessages;
    return *messages;
}

}  // namespace

UINT RegisterWindowMessageW(LPCWSTR lpString) {
    if (!lpString || !lpString[0]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    RegisteredMessages& messages = Messages();
    std::lock_guard<std::mutex> lock(messages.mutex);
    auto [it, added] = messages.numbers.emplace(platform::windows::NameKey(lpString), 0);
    if (added) {
        if (messages.next > REGISTERED_MESSAGE_LAST) {
            messages.numbers.erase(it);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        it->second = messages.next++;
    }
    return it->second;
}
