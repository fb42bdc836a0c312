// One key of the in-memory registry: its sub-keys (matched ignoring case,
// listed in case-insensitive order) and its typed values (listed in the order
// they were first written). Not locked itself: RegistryStore guards all nodes.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/types/wintypes.h"
#include "platform/types/wstr.h"

// A value exactly as written: strings keep (or lack) their terminator.
struct RegistryValue {
    wstring16 name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

class RegistryNode {
public:
    explicit RegistryNode(wstring16_view name) : m_name(name) {}

    const wstring16& name() const { return m_name; }
    // A deleted node stays alive while handles refer to it, but is detached.
    bool deleted() const { return m_deleted; }

    std::shared_ptr<RegistryNode> child(wstring16_view name) const;
    // Returns the existing child of that name or a new one.
    std::shared_ptr<RegistryNode> add_child(wstring16_view name, bool* created);
    // Detaches the child and marks it and everything below it deleted.
    void remove_child(wstring16_view name);
    // Removes every sub-key and value, keeping the node itself.
    void clear();
    size_t child_count() const { return m_children.size(); }
    const RegistryNode* child_at(size_t index) const;

    const RegistryValue* value(wstring16_view name) const;
    void set_value(wstring16_view name, DWORD type, const BYTE* data, size_t size);
    bool remove_value(wstring16_view name);
    size_t value_count() const { return m_values.size(); }
    const RegistryValue* value_at(size_t index) const;

private:
    void mark_deleted();
    // Index of the value matched ignoring case, or m_values.size().
    size_t find_value(wstring16_view name) const;

    wstring16 m_name;
    bool m_deleted = false;
    // Keyed by the upper-cased name, which gives both matching and order.
    std::map<wstring16, std::shared_ptr<RegistryNode>> m_children;
    std::vector<RegistryValue> m_values;
};
