// The component module of a program (ATL's module object): the class
// objects the program serves, registered with the component runtime while
// it runs and revoked at exit. A program whose module declares no classes
// still registers and revokes, which does nothing.
#pragma once

#include <vector>

#include "platform/com/com_runtime.h"

struct ClassObjectEntry {
    const CLSID* clsid;
    // A new class object (one reference), or null.
    IUnknown* (*create_class_object)();
};

class CAtlExeModule {
public:
    explicit CAtlExeModule(std::vector<ClassObjectEntry> classes = {}) : m_classes(std::move(classes)) {}
    ~CAtlExeModule();
    CAtlExeModule(const CAtlExeModule&) = delete;
    CAtlExeModule& operator=(const CAtlExeModule&) = delete;

    // Registers every class object with CoRegisterClassObject. S_OK when all
    // were registered (also when there are none); otherwise the first
    // failure, with the ones registered before it revoked again.
    HRESULT RegisterClassObjects(DWORD dwClsContext, DWORD dwFlags);
    // Revokes what RegisterClassObjects registered; S_OK, also when nothing
    // was registered.
    HRESULT RevokeClassObjects();
    bool IsRegistered() const { return m_registered; }

private:
    std::vector<ClassObjectEntry> m_classes;
    std::vector<DWORD> m_cookies;
    bool m_registered = false;
};
