// One key of the in-memory registry.
#include "platform/registry/registry_node.h"

#include <algorithm>
#include <iterator>

// The map key is the upper-cased name, so "Foo" and "FOO" find the same child; null when it is
// absent.
std::shared_ptr<RegistryNode> RegistryNode::child(wstring16_view name) const {
    const auto it = m_children.find(wstr_upper(name));
    return it == m_children.end() ? nullptr : it->second;
}

std::shared_ptr<RegistryNode> RegistryNode::add_child(wstring16_view name, bool* created) {
    // operator[] inserts an empty slot for a new name, so an empty slot means new. A new node
    // keeps the name as given. An existing child keeps its first spelling and reports created as
    // false.
    auto& slot = m_children[wstr_upper(name)];
    *created = !slot;
    if (!slot) slot = std::make_shared<RegistryNode>(name);
    return slot;
}

void RegistryNode::remove_child(wstring16_view name) {
    const auto it = m_children.find(wstr_upper(name));
    if (it == m_children.end()) return;
    // The node is marked before it is erased, so handles still sharing it see it as deleted. An
    // unknown name does nothing.
    it->second->mark_deleted();
    m_children.erase(it);
}

void RegistryNode::clear() {
    // mark_deleted clears each child in turn, so the mark cascades to every descendant that open
    // handles may still hold.
    for (auto& entry : m_children) entry.second->mark_deleted();
    m_children.clear();
    m_values.clear();
}

void RegistryNode::mark_deleted() {
    // Clearing first spreads the mark down the whole subtree before this node is flagged.
    clear();
    m_deleted = true;
}

const RegistryNode* RegistryNode::child_at(size_t index) const {
    if (index >= m_children.size()) return nullptr;
    // The map is walked step by step, so index order is upper-cased name order and costs time in
    // proportion to the index.
    return std::next(m_children.begin(), static_cast<std::ptrdiff_t>(index))->second.get();
}

size_t RegistryNode::find_value(wstring16_view name) const {
    const auto it = std::find_if(m_values.begin(), m_values.end(),
                                 [name](const RegistryValue& v) { return wstr_iequal(v.name, name); });
    // A case-insensitive linear scan. A miss returns size(), which value_at turns into null.
    return static_cast<size_t>(it - m_values.begin());
}

const RegistryValue* RegistryNode::value(wstring16_view name) const { return value_at(find_value(name)); }

void RegistryNode::set_value(wstring16_view name, DWORD type, const BYTE* data, size_t size) {
    const size_t index = find_value(name);
    // An existing value keeps its place and its first spelling; a new one goes last, which keeps
    // first-write order for enumeration.
    RegistryValue& target =
        index < m_values.size() ? m_values[index] : m_values.emplace_back(RegistryValue{wstring16(name), 0, {}});
    target.type = type;
    target.data.assign(data, data + size);
}

bool RegistryNode::remove_value(wstring16_view name) {
    const size_t index = find_value(name);
    if (index >= m_values.size()) return false;
    // Later values shift down one place, so their enumeration indices change.
    m_values.erase(m_values.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

const RegistryValue* RegistryNode::value_at(size_t index) const {
    return index < m_values.size() ? &m_values[index] : nullptr;
}
