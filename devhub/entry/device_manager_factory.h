// Hands out the library's shared public objects (device manager, camera,
// microphone) and owns them and the one core device manager they share.
#pragma once

#include "devhub/core/core_device_manager.h"
#include "devhub/entry/device_manager_wrapper.h"
#include "devhub/entry/shared_public_object.h"
#include "include/devhub.h"

// Each public object is made on its first request, shared and counted; the
// core is made and initialised on the first request of any kind, and
// released when the last public object goes. All calls come from one thread
// (the client thread, which then owns the core's windows).
class CDeviceManagerFactory final : public IOrvDeviceManagerFactory {
public:
    // How the factory makes and drops cores; tests pass fakes.
    struct CoreOps {
        HRESULT (*create)(IRKDeviceManager** ppManager);
        void (*destroy)(IRKDeviceManager* pManager);
    };

    CDeviceManagerFactory();
    explicit CDeviceManagerFactory(CoreOps coreOps);
    ~CDeviceManagerFactory();
    CDeviceManagerFactory(const CDeviceManagerFactory&) = delete;
    CDeviceManagerFactory& operator=(const CDeviceManagerFactory&) = delete;

    // Destroys the factory and everything it owns. 0.
    LONG Release() override;
    LONG GetVideoDevice(IOrvVideoDevice** ppDevice) override;
    LONG ReleaseVideoDevice(IOrvVideoDevice* pDevice) override;
    LONG GetMicrophoneDevice(IOrvMicrophoneDevice** ppDevice) override;
    LONG ReleaseMicrophoneDevice(IOrvMicrophoneDevice* pDevice) override;
    LONG GetDeviceManager(IOrvDeviceManager** ppManager) override;
    LONG ReleaseDeviceManager(IOrvDeviceManager* pManager) override;

private:
    // Makes and initialises the core if there is none. A core that cannot be
    // made or initialised is dropped at once and the request fails.
    bool EnsureCore();
    void ReleaseCoreIfUnused();
    void DestroyObjects();
    template <typename T, typename Out>
    LONG HandOut(CSharedPublicObject<T>& object, Out** ppObject);
    template <typename T>
    LONG TakeBack(CSharedPublicObject<T>& object);

    CoreOps m_coreOps;
    CSharedPublicObject<IOrvVideoDevice> m_video;
    CSharedPublicObject<IOrvMicrophoneDevice> m_microphone;
    CSharedPublicObject<CDeviceManagerWrapper> m_manager;
    IRKDeviceManager* m_pDeviceManager = nullptr;
    LONG m_lDeviceTypes = DT_VIDEO | DT_MICROPHONE | DT_SPEAKER;
};

// The export's process-wide factory forgets a factory that was released, so
// that a later call of the export makes a new one.
void ForgetDeviceManagerFactory(CDeviceManagerFactory* pFactory);
