// Tagged values of the component runtime (PROPVARIANT): what property stores
// and media events hand out. Only the kinds the platform's services use are
// offered. A value owns what it points at (text in task memory, a reference
// on an object); PropVariantClear gives that back and empties the value.
#pragma once

#include "platform/com/unknwn.h"
#include "platform/com/vartype.h"

struct PROPVARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONG lVal;
        ULONG ulVal;
        LONGLONG hVal;
        ULONGLONG uhVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        LPWSTR pwszVal;   // task memory
        IUnknown* punkVal;  // one reference
        CLSID* puuid;     // task memory
    };
};

inline void PropVariantInit(PROPVARIANT* pvar) { *pvar = PROPVARIANT{}; }

// Frees what the value owns and sets it to VT_EMPTY. S_OK; DISP_E_TYPEMISMATCH
// (value left alone) for a kind this platform does not know; E_POINTER for null.
HRESULT PropVariantClear(PROPVARIANT* pvar);

// A deep copy into *pvarDest, which is overwritten without being cleared:
// S_OK, E_OUTOFMEMORY (destination empty), DISP_E_TYPEMISMATCH.
HRESULT PropVariantCopy(PROPVARIANT* pvarDest, const PROPVARIANT* pvarSrc);

// A VT_LPWSTR value holding a task-memory copy of text (E_OUTOFMEMORY).
HRESULT InitPropVariantFromString(LPCWSTR psz, PROPVARIANT* ppropvar);
