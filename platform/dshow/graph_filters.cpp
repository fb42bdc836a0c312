/*
 * Implements both graph filters as one class, told apart by whether it holds WAVE samples. With
 * samples it is a source with a single output pin; without them it is a renderer that carries an
 * endpoint id and has a single input pin. The enumerator makes a fresh pin on each pass, and each
 * pin holds a reference to its filter, which lets the graph's Connect go from a pin back to its
 * filter. Sources are made from samples already read, and renderers from an audio-renderer
 * device's endpoint id.
 */
#include "platform/dshow/graph_filters.h"

#include <new>
#include <vector>

#include "platform/com/com_object.h"
#include "platform/com/com_ptr.h"

namespace platform::dshow {
namespace {

// A pin holds its filter; the filter makes its pins when asked for them.
class GraphPin final : public ComObject<IPin, IGraphPin> {
public:
    GraphPin(ComPtr<IBaseFilter> filter, PIN_DIRECTION direction) : m_filter(std::move(filter)), m_direction(direction) {}

    HRESULT QueryDirection(PIN_DIRECTION* pPinDir) override {
        if (!pPinDir) return E_POINTER;
        *pPinDir = m_direction;
        return S_OK;
    }
    IBaseFilter* Filter() override { return m_filter.Get(); }
    PIN_DIRECTION Direction() override { return m_direction; }

private:
    // This reference keeps the filter alive for as long as any of its pins is held.
    const ComPtr<IBaseFilter> m_filter;
    const PIN_DIRECTION m_direction;
};

class PinEnumerator final : public ComObject<IEnumPins> {
public:
    PinEnumerator(ComPtr<IBaseFilter> filter, PIN_DIRECTION direction, size_t next = 0)
        : m_filter(std::move(filter)), m_direction(direction), m_next(next) {}

    // At most one pin comes out per pass: it is made new at position 0, which then becomes 1.
    // Asking for 3 at the start fetches one pin and returns S_FALSE. pcFetched may be null only
    // when exactly one pin is asked for. A failed allocation fetches nothing and leaves the
    // position at 0.
    HRESULT Next(ULONG cPins, IPin** ppPins, ULONG* pcFetched) override {
        if (!ppPins || (!pcFetched && cPins != 1)) return E_POINTER;
        ULONG fetched = 0;
        if (cPins > 0 && m_next == 0) {
            auto* pin = new (std::nothrow) GraphPin(m_filter, m_direction);
            if (pin) {
                ppPins[fetched++] = pin;
                m_next = 1;
            }
        }
        if (pcFetched) *pcFetched = fetched;
        return fetched == cPins ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG cPins) override {
        // The position is only ever 0 or 1, so at most one pin is left. Skip(5) at the start moves
        // to 1 and returns S_FALSE, and Skip(0) always returns S_OK.
        const size_t left = 1 - m_next;
        m_next += cPins < left ? cPins : left;
        return cPins <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        m_next = 0;
        return S_OK;
    }
    // The clone starts at the same position as this enumerator.
    HRESULT Clone(IEnumPins** ppEnum) override {
        if (!ppEnum) return E_POINTER;
        *ppEnum = new (std::nothrow) PinEnumerator(m_filter, m_direction, m_next);
        return *ppEnum ? S_OK : E_OUTOFMEMORY;
    }

private:
    const ComPtr<IBaseFilter> m_filter;
    const PIN_DIRECTION m_direction;
    size_t m_next;
};

// {7A1B2C40-...}: the stand-in's own filter classes.
constexpr CLSID kWaveSourceClass = {0x7A1B2C40, 0x4E5F, 0x4A6B, {0x8C, 0x9D, 0x0E, 0x1F, 0x2A, 0x3B, 0x4C, 0x5D}};
constexpr CLSID kAudioRendererClass = {0x7A1B2C41, 0x4E5F, 0x4A6B, {0x8C, 0x9D, 0x0E, 0x1F, 0x2A, 0x3B, 0x4C, 0x5D}};

class GraphFilter final : public ComObject<IBaseFilter, IGraphFilter> {
public:
    GraphFilter(std::shared_ptr<const mf::WaveFile> wave, wstring16 endpoint_id)
        : m_wave(std::move(wave)), m_endpoint_id(std::move(endpoint_id)) {}

    // The class id, like the pin direction below, follows from whether samples are held.
    HRESULT GetClassID(CLSID* pClassID) override {
        if (!pClassID) return E_POINTER;
        *pClassID = m_wave ? kWaveSourceClass : kAudioRendererClass;
        return S_OK;
    }
    // The enumerator holds a reference to this filter, so the filter outlives any enumeration.
    HRESULT EnumPins(IEnumPins** ppEnum) override {
        if (!ppEnum) return E_POINTER;
        *ppEnum = new (std::nothrow)
            PinEnumerator(ComPtr<IBaseFilter>::Share(this), m_wave ? PINDIR_OUTPUT : PINDIR_INPUT);
        return *ppEnum ? S_OK : E_OUTOFMEMORY;
    }
    std::shared_ptr<const mf::WaveFile> Wave() override { return m_wave; }
    wstring16 EndpointId() override { return m_endpoint_id; }

private:
    const std::shared_ptr<const mf::WaveFile> m_wave;
    const wstring16 m_endpoint_id;
};

}  // namespace

// The creation reference passes straight to the caller. The endpoint id stays empty.
HRESULT MakeWaveSourceFilter(std::shared_ptr<const mf::WaveFile> wave, IBaseFilter** ppFilter) {
    auto* filter = new (std::nothrow) GraphFilter(std::move(wave), {});
    if (!filter) return E_OUTOFMEMORY;
    *ppFilter = filter;
    return S_OK;
}

HRESULT MakeAudioRendererFilter(const AudioRendererDevice& device, REFIID riid, void** ppv) {
    // The ComPtr owns the new filter, so the filter is freed if riid is refused. A renderer has no
    // samples, only the device's endpoint id.
    auto filter = ComPtr<GraphFilter>::Adopt(new (std::nothrow) GraphFilter(nullptr, device.endpoint_id));
    if (!filter) return E_OUTOFMEMORY;
    return filter->QueryInterface(riid, ppv);
}

}  // namespace platform::dshow
