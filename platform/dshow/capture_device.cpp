/*
 * Owns one open device handle. Open creates the file and gives the handle to a new CaptureDevice,
 * and the destructor closes it. Property and Control send DeviceIoControl requests on that handle
 * and turn failures into HRESULTs. OpenVideoStream finds the driver file behind the same handle
 * and asks its channel for a stream.
 */
#include "platform/dshow/capture_device.h"

#include "platform/ks/driver_file.h"
#include "platform/sync/synch.h"

namespace platform::dshow {

DWORD CaptureDevice::Open(const wstring16& path, std::shared_ptr<CaptureDevice>* device) {
    // Emptied first, so every failure path leaves *device empty.
    device->reset();
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return GetLastError();
    // From here the handle belongs to the new object, whose destructor closes it.
    device->reset(new CaptureDevice(path, handle));
    return ERROR_SUCCESS;
}

CaptureDevice::~CaptureDevice() { CloseHandle(m_handle); }

HRESULT CaptureDevice::Property(const void* request, DWORD request_size, void* data, DWORD data_size,
                                DWORD* returned) {
    return Control(IOCTL_KS_PROPERTY, request, request_size, data, data_size, returned);
}

HRESULT CaptureDevice::Control(DWORD code, const void* input, DWORD input_size, void* output, DWORD output_size,
                               DWORD* returned) {
    DWORD written = 0;
    const BOOL ok = DeviceIoControl(m_handle, code, const_cast<void*>(input), input_size, output, output_size,
                                    &written, nullptr);
    // The error is read straight after the call, before any other call can replace the thread's
    // last error.
    const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    // The written size is reported on failure as well as on success.
    if (returned != nullptr) *returned = written;
    // A failure with no recorded error is mapped to ERROR_GEN_FAILURE.
    // HRESULT_FROM_WIN32(ERROR_SUCCESS) would otherwise give S_OK.
    return ok ? S_OK : HRESULT_FROM_WIN32(error == ERROR_SUCCESS ? ERROR_GEN_FAILURE : error);
}

DWORD CaptureDevice::OpenVideoStream(const platform::machine::VideoFormat& format,
                                     std::unique_ptr<platform::machine::VideoStream>* stream) {
    auto file = LookupKernelObjectAs<DriverFile>(m_handle);
    // A handle that does not resolve to a DriverFile yields ERROR_INVALID_HANDLE.
    if (!file) return ERROR_INVALID_HANDLE;
    return file->channel().OpenVideoStream(format, stream);
}

}  // namespace platform::dshow
