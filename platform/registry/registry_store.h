// The process-wide registry behind the Reg* calls: the predefined roots, the
// table of open key handles and the one lock that guards them and every key.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/registry/registry_node.h"

class RegistryStore {
public:
    static RegistryStore& instance();

    LSTATUS open(HKEY parent, LPCWSTR sub_key, REGSAM access, HKEY* result);
    LSTATUS create(HKEY parent, LPCWSTR sub_key, REGSAM access, HKEY* result, DWORD* disposition);
    LSTATUS close(HKEY key);
    LSTATUS delete_key(HKEY parent, LPCWSTR sub_key);
    LSTATUS delete_tree(HKEY parent, LPCWSTR sub_key);

    // Runs fn(RegistryNode&) -> LSTATUS under the lock on the key the handle
    // names, after checking that the handle grants `needed` access.
    template <typename Fn>
    LSTATUS with_key(HKEY key, REGSAM needed, Fn&& fn) {
        std::lock_guard<std::mutex> lock(m_mutex);
        RegistryNode* node = nullptr;
        const LSTATUS status = resolve_handle(key, needed, &node);
        return status == ERROR_SUCCESS ? fn(*node) : status;
    }

private:
    RegistryStore();

    struct OpenKey {
        std::shared_ptr<RegistryNode> node;
        REGSAM access = 0;
    };

    LSTATUS resolve_handle(HKEY key, REGSAM needed, RegistryNode** node);
    const OpenKey* find_handle(HKEY key) const;
    std::shared_ptr<RegistryNode> walk(std::shared_ptr<RegistryNode> from, const std::vector<wstring16>& path) const;
    HKEY add_handle(std::shared_ptr<RegistryNode> node, REGSAM access);
    // Finds the parent of the last path element; sets *leaf to that element.
    LSTATUS resolve_leaf_parent(HKEY parent, LPCWSTR sub_key, std::shared_ptr<RegistryNode>* node, wstring16* leaf);

    std::mutex m_mutex;
    std::unordered_map<std::uintptr_t, OpenKey> m_roots;
    std::unordered_map<std::uintptr_t, OpenKey> m_handles;
    // Handles count up and are never reused, so a stale handle cannot reach
    // a key opened later.
    std::uintptr_t m_next_handle = 0x1000;
};
