// The main dialog: binds the device-manager library, keeps the two test
// buttons in step with the connected cameras and speakerphones, opens the
// tests and closes a running test when its device goes away. It is also the
// library's event sink; the sink operations run on a library thread and only
// post messages to the dialog's window.
#pragma once

#include "checkup/camera_test_dlg.h"
#include "checkup/check_sequencer.h"
#include "checkup/device_checker.h"
#include "checkup/event_forwarder.h"
#include "checkup/speakerphone_test_dlg.h"
#include "devhub.h"
#include "platform/dialogs/afxdialogs.h"

// Posted by the sink when the library rebuilt its device list (after the
// machine resumed): both checks run again, since a device unplugged during
// sleep is never reported as removed.
constexpr UINT WM_APP_DEVICELISTRESET = WM_APP + 0x100;

class COrvDiagnosticDlg : public CDialog, public IOrvDeviceManagerEvents {
public:
    explicit COrvDiagnosticDlg(CWnd* pParent = nullptr);
    ~COrvDiagnosticDlg() override;

    static const DialogTemplate& Template102();

    // IOrvDeviceManagerEvents, called on the library's thread. Arrival,
    // removal and list reset answer S_OK when they posted, S_FALSE when the
    // dialog no longer takes events; the library does not look.
    LONG OnDeviceArrival(LONG lDeviceId, LONG lDeviceType) override;
    LONG OnDeviceRemoval(LONG lDeviceId, LONG lDeviceType) override;
    LONG OnDevicePnPEvent(LONG lDeviceId, LONG lDeviceType, LONG lEvent) override;
    LONG OnPowerEvent(LONG lFlags) override;
    LONG OnExtendedEvent(LONG lParam1, LONG lParam2, LONG lParam3, LONG lParam4, LONG lParam5) override;
    LONG OnDeviceListReset() override;

    // For the unattended report, on the user-interface thread until the
    // window is being destroyed: the bound device-manager object, or null.
    IOrvDeviceManager* DeviceManager() const { return m_bLibraryReady ? m_pManager : nullptr; }
    // Whether a test dialog is open as far as the dialog knows (tests).
    BOOL IsCameraTestRunning() const { return m_bCameraTestRunning; }
    BOOL IsSpeakerphoneTestRunning() const { return m_bSpeakerphoneTestRunning; }
    // The speakerphone test, with the files it wrote.
    const CSpeakerPhoneTestDlg& SpeakerphoneTest() const { return m_speakerPhoneTestDlg; }

protected:
    BOOL OnInitDialog() override;
    void OnSysCommand(UINT nID, LPARAM lParam) override;
    void OnDestroy() override;

private:
    void MapHandlers();
    void OnTestCamera();
    void OnTestSpeakerphone();
    LRESULT OnDeviceAdded(WPARAM wParam, LPARAM lParam);
    LRESULT OnDeviceRemoved(WPARAM wParam, LPARAM lParam);
    LRESULT OnDeviceListResetMessage();
    void RunCheck(DeviceCheck check);
    void CheckCamera();
    void CheckSpeakerphone();
    void ApplyCheckResult(const CheckResult& result, CButton& button);
    void ReleaseLibrary();

    CMFCLinkCtrl m_linkSupport;
    CStatic m_staticBlank;
    CStatic m_groupTests;
    CButton m_btnTestCamera;
    CButton m_btnTestSpeakerphone;
    IOrvDeviceManagerFactory* m_pFactory = nullptr;
    IOrvDeviceManager* m_pManager = nullptr;
    BOOL m_bLibraryReady = FALSE;
    ULONG m_nCameraPid = kCameraPid;
    ULONG m_nCameraPidAlt = kCameraPidAlt;
    ULONG m_nSpeakerphonePid = kSpeakerphonePid;
    LONG m_lCameraId = 0;
    LONG m_lMicrophoneId = 0;
    LONG m_lSpeakerId = 0;
    BOOL m_bCameraTestRunning = FALSE;
    BOOL m_bSpeakerphoneTestRunning = FALSE;
    CCameraTestDlg m_cameraTestDlg;
    CSpeakerPhoneTestDlg m_speakerPhoneTestDlg;
    // The stand-in has no icon resources yet, so the program icon is none.
    HICON m_hIcon = nullptr;
    CEventForwarder m_eventForwarder;
    CCheckSequencer m_checks;
};
