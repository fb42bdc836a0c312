// Creates an object of the outside video component without any system
// registration: loads "lensview.dll" by file name, asks its class-object
// export for the class and the class for the object. The library stays
// loaded for the rest of the process.
#pragma once

#include "platform/com/unknwn.h"

// S_OK with *ppv set (one reference); CLASS_E_CLASSNOTAVAILABLE when the
// library, its export or the class object is missing; otherwise the failure
// of the object's creation. *ppv is null on every failure: a component that
// fails but hands out a pointer anyway is not trusted with it.
HRESULT CreateLensViewObject(REFCLSID rclsid, REFIID riid, void** ppv);
