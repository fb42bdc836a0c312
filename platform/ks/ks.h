// Kernel-streaming access to a driver: open a device interface path with
// CreateFileW (platform/files/fileapi.h), send property and event requests
// with DeviceIoControl, close.
#pragma once

#include "platform/files/fileapi.h"
#include "platform/types/wintypes.h"

constexpr DWORD CTL_CODE(DWORD device, DWORD function, DWORD method, DWORD access) {
    return (device << 16) | (access << 14) | (function << 2) | method;
}
constexpr DWORD FILE_DEVICE_KS = 0x0000002F;
constexpr DWORD METHOD_NEITHER = 3;
constexpr DWORD FILE_ANY_ACCESS = 0;
constexpr DWORD IOCTL_KS_PROPERTY = CTL_CODE(FILE_DEVICE_KS, 0x000, METHOD_NEITHER, FILE_ANY_ACCESS);
constexpr DWORD IOCTL_KS_ENABLE_EVENT = CTL_CODE(FILE_DEVICE_KS, 0x001, METHOD_NEITHER, FILE_ANY_ACCESS);
constexpr DWORD IOCTL_KS_DISABLE_EVENT = CTL_CODE(FILE_DEVICE_KS, 0x002, METHOD_NEITHER, FILE_ANY_ACCESS);

constexpr ULONG KSPROPERTY_TYPE_GET = 0x00000001;
constexpr ULONG KSPROPERTY_TYPE_SET = 0x00000002;
constexpr ULONG KSPROPERTY_TYPE_SETSUPPORT = 0x00000100;
constexpr ULONG KSPROPERTY_TYPE_BASICSUPPORT = 0x00000200;
constexpr ULONG KSPROPERTY_TYPE_DEFAULTVALUES = 0x00010000;
constexpr ULONG KSPROPERTY_TYPE_TOPOLOGY = 0x10000000;

// 24 bytes, as the requests lay it out.
struct KSPROPERTY {
    GUID Set;
    ULONG Id;
    ULONG Flags;
};
static_assert(sizeof(KSPROPERTY) == 24);

struct KSP_NODE {
    KSPROPERTY Property;
    ULONG NodeId;
    ULONG Reserved;
};
static_assert(sizeof(KSP_NODE) == 32);

// CreateFileW with OPEN_EXISTING opens the driver behind a device interface
// path; a path whose device is gone (or never existed) fails with
// ERROR_FILE_NOT_FOUND.
// Sends a request to the driver. A property set the driver does not know
// fails with ERROR_SET_NOT_FOUND; a too-small output buffer with
// ERROR_MORE_DATA (or ERROR_INSUFFICIENT_BUFFER for a zero-size probe) and
// the needed size in *lpBytesReturned. A driver whose device was unplugged
// fails with ERROR_DEVICE_NOT_CONNECTED.
BOOL DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer, DWORD nInBufferSize,
                     LPVOID lpOutBuffer, DWORD nOutBufferSize, DWORD* lpBytesReturned, OVERLAPPED* lpOverlapped);

// ---- Events and property descriptions ----------------------------------

// An event request names its set and id the way a property request does.
using KSEVENT = KSPROPERTY;

constexpr ULONG KSEVENT_TYPE_ENABLE = 0x00000001;
constexpr ULONG KSEVENT_TYPE_SETSUPPORT = 0x00000100;
constexpr ULONG KSEVENT_TYPE_BASICSUPPORT = 0x00000200;

// NotificationType of KSEVENTDATA: signal the event handle.
constexpr ULONG KSEVENTF_EVENT_HANDLE = 0x00000001;

// Output block of IOCTL_KS_ENABLE_EVENT and input of IOCTL_KS_DISABLE_EVENT:
// the driver signals hEvent each time the watched property changes, until the
// same block is disabled. The handle and the reserved words are pointer-sized.
struct KSEVENTDATA {
    ULONG NotificationType;
    HANDLE hEvent;
    ULONG_PTR Reserved[2];
};

// The value-type set of property descriptions.
constexpr GUID KSPROPTYPESETID_General = {0x97E99BA0, 0xBDEA, 0x11CF, {0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00}};
// Value types of KSPROPERTY_DESCRIPTION::PropTypeSet.Id.
constexpr ULONG KS_VT_I4 = 3;
constexpr ULONG KS_VT_BOOL = 11;
constexpr ULONG KS_VT_UI4 = 19;

constexpr ULONG KSPROPERTY_TYPE_READ_ACCESS = KSPROPERTY_TYPE_GET;
constexpr ULONG KSPROPERTY_TYPE_WRITE_ACCESS = KSPROPERTY_TYPE_SET;

// Answer of a basic-support or default-values request: this header, then
// MembersListCount members lists, each a KSPROPERTY_MEMBERSHEADER followed by
// MembersSize bytes. A 40-byte probe learns DescriptionSize.
struct KSIDENTIFIER {
    GUID Set;
    ULONG Id;
    ULONG Flags;
};
struct KSPROPERTY_DESCRIPTION {
    ULONG AccessFlags;
    ULONG DescriptionSize;
    KSIDENTIFIER PropTypeSet;
    ULONG MembersListCount;
    ULONG Reserved;
};
static_assert(sizeof(KSPROPERTY_DESCRIPTION) == 40);

constexpr ULONG KSPROPERTY_MEMBER_RANGES = 0x00000001;
constexpr ULONG KSPROPERTY_MEMBER_STEPPEDRANGES = 0x00000002;
constexpr ULONG KSPROPERTY_MEMBER_VALUES = 0x00000003;
constexpr ULONG KSPROPERTY_MEMBER_FLAG_DEFAULT = 0x00000001;

struct KSPROPERTY_MEMBERSHEADER {
    ULONG MembersFlags;
    ULONG MembersSize;
    ULONG MembersCount;
    ULONG Flags;
};
static_assert(sizeof(KSPROPERTY_MEMBERSHEADER) == 16);

// A stepped range member: step, a reserved word, minimum, maximum. A plain
// range member is just the minimum and maximum.
struct KSPROPERTY_STEPPING_LONG {
    ULONG SteppingDelta;
    ULONG Reserved;
    LONG SignedMinimum;
    LONG SignedMaximum;
};
static_assert(sizeof(KSPROPERTY_STEPPING_LONG) == 16);

// ---- Camera control ----------------------------------------------------

constexpr GUID PROPSETID_VIDCAP_CAMERACONTROL = {0xC6E13370, 0x30AC, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56}};
constexpr GUID PROPSETID_VIDCAP_VIDEOPROCAMP = {0xC6E13360, 0x30AC, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56}};
constexpr GUID PROPSETID_VIDCAP_DROPPEDFRAMES = {0xC6E13344, 0x30AC, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56}};

constexpr ULONG KSPROPERTY_CAMERACONTROL_PAN = 0;
constexpr ULONG KSPROPERTY_CAMERACONTROL_TILT = 1;
constexpr ULONG KSPROPERTY_CAMERACONTROL_ZOOM = 3;
constexpr ULONG KSPROPERTY_CAMERACONTROL_PAN_RELATIVE = 10;
constexpr ULONG KSPROPERTY_CAMERACONTROL_TILT_RELATIVE = 11;

constexpr ULONG KSPROPERTY_CAMERACONTROL_FLAGS_AUTO = 0x0001;
constexpr ULONG KSPROPERTY_CAMERACONTROL_FLAGS_MANUAL = 0x0002;
constexpr ULONG KSPROPERTY_CAMERACONTROL_FLAGS_ABSOLUTE = 0x0000;
constexpr ULONG KSPROPERTY_CAMERACONTROL_FLAGS_RELATIVE = 0x0010;

// 36 bytes; requests send it in a 40-byte buffer whose last word is 0.
struct KSPROPERTY_CAMERACONTROL_S {
    KSPROPERTY Property;
    LONG Value;
    ULONG Flags;
    ULONG Capabilities;
};
static_assert(sizeof(KSPROPERTY_CAMERACONTROL_S) == 36);
