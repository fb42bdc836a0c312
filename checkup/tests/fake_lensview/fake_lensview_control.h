// Test-only steering of the scripted video component: the list it answers,
// the failures it reports at each step, and a trace of every call the camera
// test made (with the references it gave back). The library exports one
// instance as FakeLensView_Instance; tests find it through the loader.
#pragma once

#include <string>
#include <vector>

#include "platform/types/wintypes.h"

inline constexpr const char* kFakeLensViewInstanceName = "FakeLensView_Instance";

struct FakeLensEntry {
    std::u16string path;
    HRESULT hrGetItem = S_OK;
    bool bNullPath = false;  // answers hrGetItem with no path string
};

struct FakeLensScript {
    std::vector<FakeLensEntry> entries;
    // The class-object export: its result, and whether it hands out a (bogus,
    // never to be touched) pointer when it fails.
    HRESULT hrGetClassObject = S_OK;
    bool bPointerWithFailure = false;
    HRESULT hrCreateList = S_OK;
    HRESULT hrGetCount = S_OK;
    LONG lCountAdjust = 0;    // added to the number of entries GetCount answers
    HRESULT hrOpen = S_OK;
    bool bOpenReturnsNoObject = false;
    HRESULT hrCreatePreview = S_OK;
    HRESULT hrInitialize = S_OK;
    HRESULT hrAttach = S_OK;
    HRESULT hrStart = S_OK;
};

class FakeLensView {
public:
    virtual void Reset(const FakeLensScript& script) = 0;
    // "GetCount", "GetItem 0", "Open <path>", "SetOption 1", "SetFormat 640 360 30",
    // "Initialize", "Attach <x> <y> <cx> <cy> <a> <b> device", "Start",
    // "Release list|device|preview" (the last reference), in order.
    virtual std::vector<std::string> Calls() const = 0;
    // References still held by the program on every object made.
    virtual long LiveReferences() const = 0;
    // Raises event 1 with the argument to the advised sinks, on this thread.
    virtual void RaiseEvent(ULONG ulArgument) = 0;

protected:
    ~FakeLensView() = default;
};

using PFN_FakeLensViewInstance = FakeLensView* (*)();
