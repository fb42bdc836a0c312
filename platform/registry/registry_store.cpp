// The process-wide registry: roots, handle table and path resolution.
#include "platform/registry/registry_store.h"

namespace {

// Generic and maximum-allowed bits that effective_access maps onto key-specific rights.
constexpr REGSAM kGenericRead = 0x80000000u;
constexpr REGSAM kGenericWrite = 0x40000000u;
constexpr REGSAM kGenericAll = 0x10000000u;
constexpr REGSAM kMaximumAllowed = 0x02000000u;
// The low six key-specific bits that handles store and the calls check.
constexpr REGSAM kSpecificRights = 0x3Fu;

// Reduces the requested rights to the key-specific bits the calls check.
REGSAM effective_access(REGSAM requested) {
    // Examples: KEY_READ (0x20019) keeps 0x19, and GENERIC_WRITE adds KEY_WRITE & 0x3F = 0x06.
    // GENERIC_ALL or MAXIMUM_ALLOWED grants all six bits. Standard-rights bits above 0x3F are
    // dropped.
    REGSAM rights = requested & kSpecificRights;
    if (requested & kGenericRead) rights |= KEY_READ & kSpecificRights;
    if (requested & kGenericWrite) rights |= KEY_WRITE & kSpecificRights;
    if (requested & (kGenericAll | kMaximumAllowed)) rights |= kSpecificRights;
    return rights;
}

// Splits "A\B\\C\" into A, B, C: empty elements are ignored.
std::vector<wstring16> split_path(LPCWSTR sub_key) {
    std::vector<wstring16> parts;
    wstring16 current;
    // A null sub_key gives an empty path, which callers treat as the key itself; e.g. "A\\B" gives
    // [A, B].
    for (const WCHAR* p = sub_key; p && *p; ++p) {
        if (*p != u'\\') {
            current.push_back(*p);
        } else if (!current.empty()) {
            parts.push_back(std::move(current));
            current.clear();
        }
    }
    if (!current.empty()) parts.push_back(std::move(current));
    return parts;
}

// Roots and opened handles share one numeric space keyed by the handle's value.
std::uintptr_t handle_value(HKEY key) { return reinterpret_cast<std::uintptr_t>(key); }

}  // namespace

RegistryStore& RegistryStore::instance() {
    // Never destroyed: threads still running at exit may use it.
    static RegistryStore* const store = new RegistryStore;
    return *store;
}

// Each root is a nameless node holding all six rights, so root handles pass every access check.
RegistryStore::RegistryStore() {
    const HKEY roots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS};
    for (HKEY root : roots) m_roots[handle_value(root)] = OpenKey{std::make_shared<RegistryNode>(u""), kSpecificRights};
}

const RegistryStore::OpenKey* RegistryStore::find_handle(HKEY key) const {
    // Roots are checked first, and they are never stored in m_handles.
    const auto root = m_roots.find(handle_value(key));
    if (root != m_roots.end()) return &root->second;
    const auto open = m_handles.find(handle_value(key));
    return open == m_handles.end() ? nullptr : &open->second;
}

LSTATUS RegistryStore::resolve_handle(HKEY key, REGSAM needed, RegistryNode** node) {
    // The checks run in order: unknown handle, then deleted key, then missing rights. So a deleted
    // key reports ERROR_KEY_DELETED even to a handle lacking the rights.
    const OpenKey* open = find_handle(key);
    if (!open) return ERROR_INVALID_HANDLE;
    if (open->node->deleted()) return ERROR_KEY_DELETED;
    if ((open->access & needed) != needed) return ERROR_ACCESS_DENIED;
    *node = open->node.get();
    return ERROR_SUCCESS;
}

std::shared_ptr<RegistryNode> RegistryStore::walk(std::shared_ptr<RegistryNode> from,
                                                  const std::vector<wstring16>& path) const {
    // The walk stops at the first missing part and returns null; an empty path returns the start
    // node itself.
    for (const auto& part : path) {
        if (!from) break;
        from = from->child(part);
    }
    return from;
}

HKEY RegistryStore::add_handle(std::shared_ptr<RegistryNode> node, REGSAM access) {
    // Each new handle is 4 past the previous one, and a number is not given out again. Every
    // caller shown holds m_mutex.
    const std::uintptr_t value = m_next_handle;
    m_next_handle += 4;
    m_handles[value] = OpenKey{std::move(node), effective_access(access)};
    return reinterpret_cast<HKEY>(value);
}

LSTATUS RegistryStore::open(HKEY parent, LPCWSTR sub_key, REGSAM access, HKEY* result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    const OpenKey* from = find_handle(parent);
    if (!from) return ERROR_INVALID_HANDLE;
    if (from->node->deleted()) return ERROR_KEY_DELETED;
    // An empty sub-key yields a new handle to the parent's own key. The requested access is not
    // limited by the parent handle's rights.
    auto node = walk(from->node, split_path(sub_key));
    if (!node) return ERROR_FILE_NOT_FOUND;
    *result = add_handle(std::move(node), access);
    return ERROR_SUCCESS;
}

LSTATUS RegistryStore::create(HKEY parent, LPCWSTR sub_key, REGSAM access, HKEY* result, DWORD* disposition) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    const OpenKey* from = find_handle(parent);
    if (!from) return ERROR_INVALID_HANDLE;
    if (from->node->deleted()) return ERROR_KEY_DELETED;
    auto node = from->node;
    bool created = false;
    // created reflects only the last part: with "A\\B" where A is new and B exists, the
    // disposition is REG_OPENED_EXISTING_KEY. An empty path also reports opened-existing and
    // returns the parent.
    for (const auto& part : split_path(sub_key)) node = node->add_child(part, &created);
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = add_handle(std::move(node), access);
    return ERROR_SUCCESS;
}

LSTATUS RegistryStore::close(HKEY key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Closing a root succeeds and keeps it; closing any other handle twice gives
    // ERROR_INVALID_HANDLE.
    if (m_roots.count(handle_value(key))) return ERROR_SUCCESS;
    return m_handles.erase(handle_value(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegistryStore::resolve_leaf_parent(HKEY parent, LPCWSTR sub_key, std::shared_ptr<RegistryNode>* node,
                                           wstring16* leaf) {
    const OpenKey* from = find_handle(parent);
    if (!from) return ERROR_INVALID_HANDLE;
    if (from->node->deleted()) return ERROR_KEY_DELETED;
    auto path = split_path(sub_key);
    // A delete needs a named leaf; the walk then resolves the leaf's parent, and a missing parent
    // or leaf gives ERROR_FILE_NOT_FOUND.
    if (path.empty()) return ERROR_INVALID_PARAMETER;
    *leaf = path.back();
    path.pop_back();
    *node = walk(from->node, path);
    if (!*node || !(*node)->child(*leaf)) return ERROR_FILE_NOT_FOUND;
    return ERROR_SUCCESS;
}

LSTATUS RegistryStore::delete_key(HKEY parent, LPCWSTR sub_key) {
    if (!sub_key) return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(m_mutex);
    std::shared_ptr<RegistryNode> node;
    wstring16 leaf;
    const LSTATUS status = resolve_leaf_parent(parent, sub_key, &node, &leaf);
    if (status != ERROR_SUCCESS) return status;
    // A key with sub-keys is refused: deleting "A" while "A\\B" exists gives ERROR_ACCESS_DENIED.
    // Values do not block deletion.
    if (node->child(leaf)->child_count() > 0) return ERROR_ACCESS_DENIED;
    // Handles to the removed key stay in m_handles but now answer ERROR_KEY_DELETED.
    node->remove_child(leaf);
    return ERROR_SUCCESS;
}

LSTATUS RegistryStore::delete_tree(HKEY parent, LPCWSTR sub_key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A null or all-backslash sub-key counts as empty here.
    if (split_path(sub_key).empty()) {  // No sub-key: empty the key itself but keep it.
        const OpenKey* from = find_handle(parent);
        if (!from) return ERROR_INVALID_HANDLE;
        if (from->node->deleted()) return ERROR_KEY_DELETED;
        from->node->clear();
        return ERROR_SUCCESS;
    }
    std::shared_ptr<RegistryNode> node;
    wstring16 leaf;
    const LSTATUS status = resolve_leaf_parent(parent, sub_key, &node, &leaf);
    // Removal marks the whole subtree deleted, so handles anywhere below it turn stale.
    if (status == ERROR_SUCCESS) node->remove_child(leaf);
    return status;
}
