// The driver behind a capture filter: the device interface opened with
// CreateFileW when the moniker is bound, and the kernel-streaming requests
// every control interface of the filter sends through it. The filter's
// control interfaces (camera control today; video processing, topology and
// property pages can join) share one CaptureDevice.
#pragma once

#include <memory>

#include "platform/ks/ks.h"
#include "platform/machine/video_stream.h"
#include "platform/types/wstr.h"

namespace platform::dshow {

class CaptureDevice {
public:
    // Opens the interface: ERROR_SUCCESS with *device set, or the error.
    static DWORD Open(const wstring16& path, std::shared_ptr<CaptureDevice>* device);
    ~CaptureDevice();
    CaptureDevice(const CaptureDevice&) = delete;
    CaptureDevice& operator=(const CaptureDevice&) = delete;

    const wstring16& path() const { return m_path; }

    // One IOCTL_KS_PROPERTY request; S_OK or the driver's error as an HRESULT.
    // *returned (may be null) gets the size written. Any thread.
    HRESULT Property(const void* request, DWORD request_size, void* data, DWORD data_size, DWORD* returned = nullptr);
    // Any kernel-streaming request (IOCTL_KS_ENABLE_EVENT, ...), the same way.
    HRESULT Control(DWORD code, const void* input, DWORD input_size, void* output, DWORD output_size,
                    DWORD* returned = nullptr);

    // A stream of pictures from the driver the open reached.
    DWORD OpenVideoStream(const platform::machine::VideoFormat& format,
                          std::unique_ptr<platform::machine::VideoStream>* stream);

private:
    CaptureDevice(wstring16 path, HANDLE handle) : m_path(std::move(path)), m_handle(handle) {}

    const wstring16 m_path;
    const HANDLE m_handle;
};

}  // namespace platform::dshow
