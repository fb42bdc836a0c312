// Kernel-streaming requests as a simulated driver's handlers see them, and
// the helper that writes a reply the way a driver must (size probes, short
// buffers).
#pragma once

#include <cstring>

#include "platform/ks/ks.h"

namespace sim {

// One IOCTL_KS_PROPERTY or IOCTL_KS_ENABLE_EVENT request. "input" is the
// whole input buffer: handlers that address nodes read the KSP_NODE behind
// the property from it.
struct KsRequest {
    const KSPROPERTY& property;  // the first 24 bytes of the input (a KSEVENT for events)
    const BYTE* input;
    DWORD input_size;
    BYTE* output;
    DWORD output_size;
};

// Copies a reply of "size" bytes. A zero-size output is a size probe and
// answers ERROR_INSUFFICIENT_BUFFER, a short one ERROR_MORE_DATA; both
// report the needed size in *returned.
inline DWORD WriteReply(const KsRequest& request, const void* data, DWORD size, DWORD* returned) {
    *returned = size;
    if (request.output_size == 0 && size > 0) return ERROR_INSUFFICIENT_BUFFER;
    if (request.output_size < size || (size > 0 && !request.output)) return ERROR_MORE_DATA;
    if (size > 0) std::memcpy(request.output, data, size);
    return ERROR_SUCCESS;
}

// Reads a value of type T that a SET request carries in its output buffer.
template <typename T>
DWORD ReadSetValue(const KsRequest& request, T* value) {
    if (request.output_size < sizeof(T) || !request.output) return ERROR_INSUFFICIENT_BUFFER;
    std::memcpy(value, request.output, sizeof(T));
    return ERROR_SUCCESS;
}

}  // namespace sim
