// The per-device values the maker's installer writes into a device's driver
// key ("PelloraNoEnum", "PelloraOEMType", ...). Every value is type- and
// size-checked: one of the wrong type counts as missing.
#pragma once

#include <optional>
#include <vector>

#include "devhub/discovery/device_interface_ref.h"

inline constexpr WCHAR kRegNoEnum[] = u"PelloraNoEnum";
inline constexpr WCHAR kRegOemType[] = u"PelloraOEMType";
inline constexpr WCHAR kRegCustomDevType[] = u"PelloraCustomDevType";
inline constexpr WCHAR kRegExclDevs[] = u"PelloraExclDevs";
inline constexpr WCHAR kRegIsOrvDev[] = u"PelloraIsOrvDev";
inline constexpr WCHAR kRegDevDepth[] = u"PelloraDevDepth";
inline constexpr WCHAR kRegFriendlyName[] = u"FriendlyName";

// The driver key of one device, opened for reading for the object's lifetime.
class CDriverKeyValues {
public:
    explicit CDriverKeyValues(const DeviceInterfaceRef& iface);
    ~CDriverKeyValues();
    CDriverKeyValues(const CDriverKeyValues&) = delete;
    CDriverKeyValues& operator=(const CDriverKeyValues&) = delete;

    // A REG_DWORD of exactly 4 bytes.
    std::optional<DWORD> Dword(const WCHAR* pszName) const;
    // A REG_BINARY of at most a few hundred bytes.
    std::optional<std::vector<BYTE>> Binary(const WCHAR* pszName) const;

private:
    HKEY m_hKey;
};

// Reads a REG_SZ value of an open key into a buffer of capacity characters,
// cut to fit and always terminated. False when missing or of another type.
bool ReadRegistryString(HKEY hKey, const WCHAR* pszName, WCHAR* pszOut, size_t capacity);
