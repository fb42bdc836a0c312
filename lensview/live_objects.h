// How many of the component's objects are alive and how often its server
// is locked: the answer of DllCanUnloadNow.
#pragma once

namespace lensview {

void ObjectCreated();
void ObjectDestroyed();
void LockServer(bool lock);
// True when no object is alive and the server is not locked.
bool CanUnload();

// Counts the life of the object it is a member (or base) of.
struct LiveObject {
    LiveObject() { ObjectCreated(); }
    ~LiveObject() { ObjectDestroyed(); }
    LiveObject(const LiveObject&) = delete;
    LiveObject& operator=(const LiveObject&) = delete;
};

}  // namespace lensview
