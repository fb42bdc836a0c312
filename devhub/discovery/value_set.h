// A small set of 32-bit values kept in slots (children of a grouping parent,
// excluded device types). Iteration follows slot order, which is the order in
// which values were first added unless freed slots were reused.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/types/wintypes.h"

class CValueSet {
public:
    // Adds lValue unless present. Returns false only when memory ran out.
    bool Add(LONG lValue);
    // Frees the slot of lValue, if any.
    void Remove(LONG lValue);
    bool Contains(LONG lValue) const;
    size_t Count() const;
    size_t Capacity() const { return m_slots.size(); }

    // Cursor iteration over the used slots: First() restarts, Next() goes on;
    // both return false when there are no more values.
    bool First(LONG* plValue);
    bool Next(LONG* plValue);

    // Visits the values in slot order.
    template <class Visit>
    void ForEach(Visit visit) const {
        for (const Slot& slot : m_slots)
            if (!slot.bFree) visit(slot.lValue);
    }

private:
    struct Slot {
        LONG lValue;
        bool bFree;
    };
    bool Grow();
    bool NextFrom(size_t index, LONG* plValue);

    std::vector<Slot> m_slots;
    size_t m_cursor = 0;
};
