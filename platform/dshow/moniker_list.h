// An enumerator over monikers made beforehand (the audio renderers').
#pragma once

#include <vector>

#include "platform/com/com_object.h"
#include "platform/com/com_ptr.h"
#include "platform/dshow/strmif.h"

namespace platform::dshow {

// Makes no monikers of its own, so repeated passes and clones all yield the same moniker objects.
class MonikerList final : public ComObject<IEnumMoniker> {
public:
    // next is the starting position; Clone passes its own so the copy resumes there.
    explicit MonikerList(std::vector<ComPtr<IMoniker>> monikers, size_t next = 0)
        : m_monikers(std::move(monikers)), m_next(next) {}

    HRESULT Next(ULONG celt, IMoniker** rgelt, ULONG* pceltFetched) override;
    HRESULT Skip(ULONG celt) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumMoniker** ppenum) override;

private:
    // Never changes after construction, so clones differ only in m_next.
    const std::vector<ComPtr<IMoniker>> m_monikers;
    size_t m_next;
};

}  // namespace platform::dshow
