// Starting and stopping the component runtime on a thread, and creating
// objects by class identifier.
//
// A thread joins an apartment with CoInitializeEx before it creates objects:
// single-threaded (COINIT_APARTMENTTHREADED; the thread must then dispatch
// window messages, and calls made to its objects from other threads are
// delivered to it) or multithreaded (COINIT_MULTITHREADED). Each successful
// CoInitializeEx (S_OK or S_FALSE) is balanced by one CoUninitialize.
//
// Classes are found in this process only: the platform's own services
// register theirs (RegisterBuiltInClass), a program registers its class
// objects with CoRegisterClassObject, and component libraries are loaded by
// file name and asked through their DllGetClassObject export.
#pragma once

#include <functional>

#include "platform/com/unknwn.h"

constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_ALL = 0x17;
constexpr DWORD REGCLS_SINGLEUSE = 0;
constexpr DWORD REGCLS_MULTIPLEUSE = 1;

// S_OK for the thread's first call, S_FALSE for a later one of the same kind
// (both must be balanced), RPC_E_CHANGED_MODE when the thread is already in
// the other kind of apartment (not to be balanced), E_INVALIDARG for an
// unknown flag.
HRESULT CoInitializeEx(void* pvReserved, DWORD dwCoInit);
HRESULT CoInitialize(void* pvReserved);  // single-threaded
void CoUninitialize();

enum class Apartment { kNone, kSingleThreaded, kMultithreaded };
Apartment CurrentApartment();

// Creates an object of a class known to this process. CO_E_NOTINITIALIZED
// when the calling thread has not joined an apartment; REGDB_E_CLASSNOTREG
// for an unknown class; otherwise the class factory's result.
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv);
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void* pvReserved, REFIID riid, void** ppv);

// A program's class objects, found by CoCreateInstance until revoked.
HRESULT CoRegisterClassObject(REFCLSID rclsid, IUnknown* pUnk, DWORD dwClsContext, DWORD flags, DWORD* lpdwRegister);
HRESULT CoRevokeClassObject(DWORD dwRegister);

// For the platform's services: makes the class known to every thread of the
// process. create makes one object answering riid (as IClassFactory's
// CreateInstance would, aggregation refused by the caller).
using BuiltInClassCreate = std::function<HRESULT(REFIID riid, void** ppv)>;
void RegisterBuiltInClass(REFCLSID rclsid, BuiltInClassCreate create);

// Runs work on the thread of a single-threaded apartment, in posting order,
// the next time that thread dispatches window messages: the way a
// component's events reach objects that live in such an apartment. Any
// thread. False (and work dropped) when the thread is not in a
// single-threaded apartment; work still queued when the apartment ends is
// dropped.
bool PostToApartment(DWORD dwThreadId, std::function<void()> work);
