// A list of explorer records, newest first, with a current-record cursor.
// Look-ups make the found record current; RemoveCurrent() destroys the
// current record and makes the following one current. Look-ups by ID and by
// device instance are indexed so that large device trees stay fast.
#pragma once

#include <list>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "platform/setupapi/setupapi.h"

template <class Record>
class CRecordList {
public:
    CRecordList() = default;
    CRecordList(const CRecordList&) = delete;
    CRecordList& operator=(const CRecordList&) = delete;

    // Inserts a new record with the given ID and device instance at the head
    // and makes it current. Null when memory ran out.
    Record* InsertNew(LONG lId, DEVINST dnDevInst) {
        try {
            m_records.push_front(std::make_unique<Record>());
            Record* record = m_records.front().get();
            record->lDeviceId = lId;
            record->dnDevInst = dnDevInst;
            m_current = m_records.begin();
            m_byId[lId] = m_current;
            m_byInstance[dnDevInst].push_back(record);
        } catch (const std::bad_alloc&) {
            if (!m_records.empty() && m_records.front()->lDeviceId == lId) {
                m_current = m_records.begin();
                RemoveCurrent();
            }
            return nullptr;
        }
        return m_current->get();
    }

    Record* FindById(LONG lId) {
        auto found = m_byId.find(lId);
        if (found == m_byId.end()) return nullptr;
        m_current = found->second;
        return m_current->get();
    }

    // The most recently added record of the device instance.
    Record* FindByDevInst(DEVINST dnDevInst) {
        auto found = m_byInstance.find(dnDevInst);
        if (found == m_byInstance.end() || found->second.empty()) return nullptr;
        return FindById(found->second.back()->lDeviceId);
    }

    Record* Current() const { return m_current == m_records.end() ? nullptr : m_current->get(); }
    Record* First() {
        m_current = m_records.begin();
        return Current();
    }
    Record* Next() {
        if (m_current != m_records.end()) ++m_current;
        return Current();
    }

    // Destroys the current record; the following one becomes current.
    // Returns false when there was no current record.
    bool RemoveCurrent() {
        if (m_current == m_records.end()) return false;
        Unindex(m_current->get());
        m_current = m_records.erase(m_current);
        return true;
    }

    void Clear() {
        m_byId.clear();
        m_byInstance.clear();
        m_records.clear();
        m_current = m_records.end();
    }

    bool Empty() const { return m_records.empty(); }
    size_t Size() const { return m_records.size(); }

    // Visits the records newest first without moving the cursor.
    template <class Visit>
    void ForEach(Visit visit) const {
        for (const auto& record : m_records) visit(*record);
    }

private:
    void Unindex(Record* record) {
        auto byId = m_byId.find(record->lDeviceId);
        if (byId != m_byId.end() && byId->second->get() == record) m_byId.erase(byId);
        auto byInstance = m_byInstance.find(record->dnDevInst);
        if (byInstance == m_byInstance.end()) return;
        std::erase(byInstance->second, record);
        if (byInstance->second.empty()) m_byInstance.erase(byInstance);
    }

    using Records = std::list<std::unique_ptr<Record>>;
    Records m_records;
    typename Records::iterator m_current = m_records.end();
    std::unordered_map<LONG, typename Records::iterator> m_byId;
    std::unordered_map<DEVINST, std::vector<Record*>> m_byInstance;  // oldest first
};
