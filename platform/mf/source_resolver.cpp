// The source resolver: file paths and "file:" URLs of WAVE files become
// media sources.
#include <new>

#include "platform/com/com_object.h"
#include "platform/mf/mfapi.h"
#include "platform/mf/wave_source.h"
#include "platform/mf/work_queue.h"
#include "platform/types/wstr.h"

namespace platform::mf {
namespace {

// Gives the value of one hexadecimal digit in either case, or -1 for any other character.
int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// "%2F"-style escapes decoded as UTF-8 bytes; false for a broken escape.
bool DecodeEscapes(std::u16string_view text, std::u16string* decoded) {
    std::string bytes;
    // Plain characters are converted to UTF-8 one at a time and escapes add raw bytes. The whole
    // string is converted back only at the end, so "%C3%A9" makes one character rather than two.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') {
            bytes += to_utf8(text.substr(i, 1));
            continue;
        }
        // A percent sign needs two more characters after it: "ab%4" fails rather than reading past
        // the end.
        if (i + 2 >= text.size()) return false;
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) return false;
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    *decoded = to_wide(bytes);
    return true;
}

// The file a URL names: a plain path, or "file:" with an empty or
// "localhost" authority. MF_E_UNSUPPORTED_SCHEME for any other scheme.
HRESULT PathOfUrl(std::u16string_view url, std::u16string* path) {
    const size_t colon = url.find(u':');
    // Requiring colon > 1 keeps a drive letter such as "C:\a.wav" a path, and a colon after the
    // first slash is part of the path. A URL with no slash at all still has a scheme when its
    // colon is past index 1, because find then answers npos.
    const bool has_scheme = colon != std::u16string_view::npos && colon > 1 &&
                            url.find(u'/') > colon;  // "C:" alone, or a colon inside a path, is no scheme
    if (!has_scheme) {
        *path = std::u16string(url);
        return S_OK;
    }
    if (!wstr_iequal(url.substr(0, colon), u"file")) return MF_E_UNSUPPORTED_SCHEME;
    std::u16string_view rest = url.substr(colon + 1);
    if (rest.substr(0, 2) == u"//") {
        rest.remove_prefix(2);
        const size_t slash = rest.find(u'/');
        const std::u16string_view host = rest.substr(0, slash);
        if (!host.empty() && !wstr_iequal(host, u"localhost")) return MF_E_UNSUPPORTED_SCHEME;
        rest = slash == std::u16string_view::npos ? std::u16string_view() : rest.substr(slash);
    }
    if (rest.empty() || !DecodeEscapes(rest, path)) return E_INVALIDARG;
    return S_OK;
}

class SourceResolver final : public ComObject<IMFSourceResolver> {
public:
    // The property store is ignored. The out parameters are reset before any other check, so every
    // failure leaves MF_OBJECT_INVALID and a null object.
    HRESULT CreateObjectFromURL(LPCWSTR pwszURL, DWORD dwFlags, IPropertyStore*, MF_OBJECT_TYPE* pObjectType,
                                IUnknown** ppObject) override {
        if (!pwszURL || !pObjectType || !ppObject) return E_POINTER;
        *pObjectType = MF_OBJECT_INVALID;
        *ppObject = nullptr;
        if (!(dwFlags & MF_RESOLUTION_MEDIASOURCE) || *pwszURL == 0) return E_INVALIDARG;
        if (!PipelineRunning()) return MF_E_PLATFORM_NOT_INITIALIZED;
        std::u16string path;
        HRESULT hr = PathOfUrl(pwszURL, &path);
        if (FAILED(hr)) return hr;
        auto wave = std::make_shared<WaveFile>();
        // Errors from reading or parsing the file pass through unchanged. On success the parsed
        // file is handed to the source through the shared pointer.
        if (FAILED(hr = ReadWaveFile(path, wave.get()))) return hr;
        IMFMediaSource* source = nullptr;
        if (FAILED(hr = MakeWaveSource(std::move(wave), &source))) return hr;
        *ppObject = source;
        *pObjectType = MF_OBJECT_MEDIASOURCE;
        return S_OK;
    }
};

}  // namespace
}  // namespace platform::mf

// Needs the pipeline running, as CreateObjectFromURL also does; that method checks again at each
// call.
HRESULT MFCreateSourceResolver(IMFSourceResolver** ppISourceResolver) {
    if (!ppISourceResolver) return E_POINTER;
    *ppISourceResolver = nullptr;
    if (!platform::mf::PipelineRunning()) return MF_E_PLATFORM_NOT_INITIALIZED;
    *ppISourceResolver = new (std::nothrow) platform::mf::SourceResolver;
    return *ppISourceResolver ? S_OK : E_OUTOFMEMORY;
}
