// Hands out the library's shared public objects (device manager, camera,
// microphone) and owns them and the one core device manager they share.
#pragma once

#include <mutex>

#include "devhub/core/core_device_manager.h"
#include "devhub/entry/device_manager_wrapper.h"
#include "devhub/entry/shared_public_object.h"
#include "include/devhub.h"

// Each public object is made on its first request, shared and counted; the
// core is made and initialised on the first request of any kind, and
// released when the last public object goes. The thread that makes the core
// owns its windows and must dispatch messages.
//
// Any thread may call it, also from inside a sink's call: its fields are
// guarded, and objects are destroyed after the lock is let go. The factory
// is shared by every client of the process that called the export; it and
// what it still holds go when the last of them releases it.
class CDeviceManagerFactory final : public IOrvDeviceManagerFactory {
public:
    // How the factory makes and drops cores; tests pass fakes. destroyLater
    // frees a core once its thread has left the code below a sink's call.
    struct CoreOps {
        HRESULT (*create)(IRKDeviceManager** ppManager);
        void (*destroy)(IRKDeviceManager* pManager);
        void (*destroyLater)(IRKDeviceManager* pManager);
    };

    CDeviceManagerFactory();
    explicit CDeviceManagerFactory(CoreOps coreOps);
    ~CDeviceManagerFactory();
    CDeviceManagerFactory(const CDeviceManagerFactory&) = delete;
    CDeviceManagerFactory& operator=(const CDeviceManagerFactory&) = delete;

    // One client less; the last one destroys the factory and everything it
    // owns, whatever the counts. 0.
    LONG Release() override;
    // CO_E_NOTINITIALIZED when the calling thread has not initialised the
    // component runtime, which these objects need.
    LONG GetVideoDevice(IOrvVideoDevice** ppDevice) override;
    LONG ReleaseVideoDevice(IOrvVideoDevice* pDevice) override;
    LONG GetMicrophoneDevice(IOrvMicrophoneDevice** ppDevice) override;
    LONG ReleaseMicrophoneDevice(IOrvMicrophoneDevice* pDevice) override;
    LONG GetDeviceManager(IOrvDeviceManager** ppManager) override;
    LONG ReleaseDeviceManager(IOrvDeviceManager* pManager) override;

    // One client more (each call of the export that hands this factory out
    // after the one that made it). Under the export's lock, as DropClient.
    void AddClient() { ++m_nClients; }
    // Answers how many clients are left.
    LONG DropClient() { return --m_nClients; }

private:
    // Makes and initialises the core if there is none. A core that cannot be
    // made or initialised is dropped at once and the request fails.
    bool EnsureCore();
    // The core, taken out of the factory, when no public object holds it.
    IRKDeviceManager* TakeCoreIfUnused();
    void ReleaseCore(IRKDeviceManager* pCore) const;
    template <typename T, typename Out>
    LONG HandOut(CSharedPublicObject<T>& object, Out** ppObject);
    template <typename T>
    LONG TakeBack(CSharedPublicObject<T>& object);

    CoreOps m_coreOps;
    std::mutex m_lock;  // guards everything below
    CSharedPublicObject<IOrvVideoDevice> m_video;
    CSharedPublicObject<IOrvMicrophoneDevice> m_microphone;
    CSharedPublicObject<CDeviceManagerWrapper> m_manager;
    IRKDeviceManager* m_pDeviceManager = nullptr;
    LONG m_lDeviceTypes = DT_VIDEO | DT_MICROPHONE | DT_SPEAKER;
    LONG m_nClients = 1;  // guarded by the export's lock instead
};

// The export's process-wide factory loses a client; true when that was the
// last one, and then a later call of the export makes a new factory.
bool LastFactoryClientLeaves(CDeviceManagerFactory* pFactory);
