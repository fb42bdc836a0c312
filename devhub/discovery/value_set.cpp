/*
 * Slots are never dropped: Remove only marks them free, Add reuses the first free slot before
 * growing, and First and Next keep the index after the last value returned.
 */
#include "devhub/discovery/value_set.h"

#include <algorithm>
#include <new>

namespace {
constexpr size_t kFirstCapacity = 10;
}

bool CValueSet::Add(LONG lValue) {
    if (Contains(lValue)) return true;
    auto freeSlot = std::find_if(m_slots.begin(), m_slots.end(), [](const Slot& s) { return s.bFree; });
    if (freeSlot == m_slots.end()) {
        const size_t used = m_slots.size();
        if (!Grow()) return false;
        // The first slot Grow appended sits at the old size, since every earlier one was in use.
        freeSlot = m_slots.begin() + static_cast<std::ptrdiff_t>(used);
    }
    *freeSlot = Slot{lValue, false};
    return true;
}

bool CValueSet::Grow() {
    // Capacity runs 10, 20, 40 and so on; on bad_alloc the vector stays as it was and Add reports
    // false.
    const size_t capacity = m_slots.empty() ? kFirstCapacity : m_slots.size() * 2;
    try {
        m_slots.resize(capacity, Slot{0, true});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CValueSet::Remove(LONG lValue) {
    for (Slot& slot : m_slots)
        if (!slot.bFree && slot.lValue == lValue) slot.bFree = true;
}

bool CValueSet::Contains(LONG lValue) const {
    return std::any_of(m_slots.begin(), m_slots.end(), [lValue](const Slot& s) { return !s.bFree && s.lValue == lValue; });
}

size_t CValueSet::Count() const {
    return static_cast<size_t>(std::count_if(m_slots.begin(), m_slots.end(), [](const Slot& s) { return !s.bFree; }));
}

bool CValueSet::First(LONG* plValue) { return NextFrom(0, plValue); }

bool CValueSet::Next(LONG* plValue) { return NextFrom(m_cursor, plValue); }

bool CValueSet::NextFrom(size_t index, LONG* plValue) {
    for (; index < m_slots.size(); ++index) {
        if (m_slots[index].bFree) continue;
        *plValue = m_slots[index].lValue;
        // E.g. slots [5, free, 9]: First gives 5 with cursor 1, Next skips the free slot and gives
        // 9 with cursor 3, then answers false.
        m_cursor = index + 1;
        return true;
    }
    m_cursor = m_slots.size();
    return false;
}
