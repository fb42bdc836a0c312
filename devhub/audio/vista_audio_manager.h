// The endpoint manager: one process-wide object over the audio endpoint
// services. It finds capture and render endpoints by ID, reads their names,
// hands out the event context the microphone control writes with, and can
// keep a capture stream open on an endpoint (some devices apply their
// controls only while a stream runs).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/audio/audioclient.h"
#include "platform/audio/mmdeviceapi.h"
#include "platform/com/com_ptr.h"

class CVistaAudioManager {
public:
    CVistaAudioManager();
    virtual ~CVistaAudioManager();
    CVistaAudioManager(const CVistaAudioManager&) = delete;
    CVistaAudioManager& operator=(const CVistaAudioManager&) = delete;

    // 0 render, 1 capture: the active endpoints of that flow, anew.
    virtual void RefreshEndpoints(LONG lFlow);
    // "<Device not available>" when the name cannot be read; unchanged
    // without an enumerator.
    virtual void GetEndpointFriendlyName(IMMDevice* pDevice, std::u16string* pName);
    // The endpoint of the collection whose ID equals id (case-sensitive).
    virtual bool FindEndpointById(BOOL bCapture, ComPtr<IMMDevice>* pDevice, const std::u16string& id);
    virtual HRESULT GetEndpointId(IMMDevice* pDevice, std::u16string* pId);
    virtual bool IsAvailable() const { return static_cast<bool>(m_enumerator); }
    // {8C08230B-5B46-4767-98F7-0CE42BC26806}.
    virtual const GUID* GetEventContext() const;
    virtual bool IsCapturing() const;
    // Keeps a shared-mode capture stream running on the endpoint (no data is
    // read) until StopCapture; a second start while one runs does nothing.
    virtual void StartCapture(const std::u16string& endpointId);
    // Waits up to 2000 ms for the stream's thread; one that has not ended by
    // then ends by itself later, keeping what it uses.
    virtual void StopCapture(const std::u16string& endpointId);
    virtual bool GetDefaultEndpoint(LONG lRole, LONG lFlow, ComPtr<IMMDevice>* pDevice);
    virtual std::u16string GetDefaultRenderFriendlyName();

private:
    struct KeepAlive;

    // The lists and the keep-alive stream are shared by the threads of the
    // managers that hold the instance.
    mutable std::recursive_mutex m_mutex;
    ComPtr<IMMDeviceEnumerator> m_enumerator;
    ComPtr<IMMDeviceCollection> m_renderEndpoints;
    ComPtr<IMMDeviceCollection> m_captureEndpoints;
    std::shared_ptr<KeepAlive> m_keepAlive;  // while a keep-alive stream runs
};

// The process-wide instance, shared: holders keep theirs while the process's
// pointer is dropped. Null once the endpoint services were found missing (for
// the rest of the process). With bRefresh the endpoint lists are read anew.
std::shared_ptr<CVistaAudioManager> GetVistaAudioManager(bool bRefresh);
// Drops the process's pointer when its instance has an enumerator; the next
// getter makes a new one.
void ReleaseVistaAudioManager();
