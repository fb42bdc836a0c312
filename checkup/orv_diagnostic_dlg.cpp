/*
 * Builds the main dialog from a fixed template, binds its controls and maps commands and device
 * messages to handlers. On initialisation it opens the event forwarder on its window before
 * binding the device library. It then requests both device checks, or disables both test buttons
 * when binding fails. Each test runs as a nested modal dialog with a running flag set around it,
 * and the device handlers read that flag to close a test whose device goes. Destruction, through
 * WM_DESTROY or the destructor, closes the forwarder before the manager and factory are released.
 */
#include "checkup/orv_diagnostic_dlg.h"

#include "checkup/about_dlg.h"
#include "checkup/checkup_resources.h"
#include "checkup/checkup_strings.h"
#include "checkup/device_library.h"
#include "checkup/registered_messages.h"

const DialogTemplate& COrvDiagnosticDlg::Template102() {
    // A static local: it is built on the first call and returned by reference, so it outlives
    // every dialog built from it.
    static const DialogTemplate dialog{
        IDD_ORVDIAGNOSTIC_DIALOG, kAppName, 301, 200, u"MS Shell Dlg", 8, true,
        {
            {IDOK, ControlKind::DefPushButton, u"E&xit", 245, 179, 50, 14},
            {IDC_LINK_SUPPORT, ControlKind::LinkButton, u"Auditron MX7700 &Support Website", 31, 126, 161, 14},
            {IDC_STATIC_BLANK, ControlKind::Static, u"", 31, 112, 244, 10},
            {IDC_GROUP_TESTS, ControlKind::GroupBox, u"Run Diagnostic Test", 31, 9, 240, 88},
            {IDC_TEST_CAMERA, ControlKind::PushButton, u"Test &Camera", 59, 36, 119, 14, true},
            {IDC_TEST_SPEAKERPHONE, ControlKind::PushButton, u"Test &Speakerphone", 59, 66, 119, 14, true},
        }};
    return dialog;
}

COrvDiagnosticDlg::COrvDiagnosticDlg(CWnd* pParent)
    : CDialog(Template102(), pParent),
      m_cameraTestDlg(this),
      m_speakerPhoneTestDlg(this),
      m_checks([this](DeviceCheck check) { RunCheck(check); }) {
    BindControl(IDC_LINK_SUPPORT, m_linkSupport);
    BindControl(IDC_STATIC_BLANK, m_staticBlank);
    BindControl(IDC_GROUP_TESTS, m_groupTests);
    BindControl(IDC_TEST_CAMERA, m_btnTestCamera);
    BindControl(IDC_TEST_SPEAKERPHONE, m_btnTestSpeakerphone);
    MapHandlers();
}

// Normally the window's WM_DESTROY has given everything back already; this
// covers a dialog whose window was never destroyed through the usual path.
COrvDiagnosticDlg::~COrvDiagnosticDlg() { ReleaseLibrary(); }

void COrvDiagnosticDlg::MapHandlers() {
    // The link control opens the support page by itself.
    MapCommand(IDC_LINK_SUPPORT, [] {});
    MapCommand(IDC_TEST_CAMERA, [this] { OnTestCamera(); });
    MapCommand(IDC_TEST_SPEAKERPHONE, [this] { OnTestSpeakerphone(); });
    MapMessage(DeviceAddedMessage(), [this](WPARAM wParam, LPARAM lParam) { return OnDeviceAdded(wParam, lParam); });
    MapMessage(DeviceRemovedMessage(),
               [this](WPARAM wParam, LPARAM lParam) { return OnDeviceRemoved(wParam, lParam); });
    MapMessage(WM_APP_DEVICELISTRESET, [this](WPARAM, LPARAM) { return OnDeviceListResetMessage(); });
    MapMessage(WM_QUERYDRAGICON, [this](WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(m_hIcon); });
}

BOOL COrvDiagnosticDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const wstring16 strAboutMenu = LoadResourceString(IDS_ABOUTBOX);
    if (!strAboutMenu.empty()) AppendSystemMenuItem(IDM_ABOUTBOX, strAboutMenu);
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    // The product IDs go to the tests from the same members CheckCamera and CheckSpeakerphone use,
    // so tests and checks look for the same devices.
    m_cameraTestDlg.SetCameraPids(m_nCameraPid, m_nCameraPidAlt);
    m_speakerPhoneTestDlg.Prepare(m_nSpeakerphonePid);
    m_linkSupport.SetURL(kSupportUrl);

    // The sink may be called as soon as it is registered.
    m_eventForwarder.Open(GetSafeHwnd());
    // Fills m_pFactory and m_pManager. m_bLibraryReady then gates both checks and DeviceManager.
    m_bLibraryReady = BindDeviceLibrary(*this, m_pFactory, m_pManager);
    if (!m_bLibraryReady) {
        // A half-bound library may still call the sink; nothing listens now.
        m_eventForwarder.Close();
        m_btnTestCamera.EnableWindow(FALSE);
        m_btnTestSpeakerphone.EnableWindow(FALSE);
        AfxMessageBox(kMsgComponentsMissing);
    } else {
        m_checks.Request(kCameraCheck);
        m_checks.Request(kSpeakerphoneCheck);
    }
    return TRUE;
}

void COrvDiagnosticDlg::OnSysCommand(UINT nID, LPARAM lParam) {
    // The system uses the low four bits of a system command, so they are masked off before the
    // comparison.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout(this);
        dlgAbout.DoModal();
    } else {
        CDialog::OnSysCommand(nID, lParam);
    }
}

void COrvDiagnosticDlg::OnDestroy() {
    CDialog::OnDestroy();
    // This leaves m_pFactory null, so the destructor's later call releases nothing a second time.
    ReleaseLibrary();
}

// The sink stops forwarding before the device-manager object goes, so an
// event raised while the library shuts down never reaches this dialog.
void COrvDiagnosticDlg::ReleaseLibrary() {
    m_eventForwarder.Close();
    // With no factory nothing was bound. The manager goes back to the factory that made it before
    // the factory itself is released.
    if (m_pFactory == nullptr) return;
    if (m_pManager != nullptr) {
        m_pFactory->ReleaseDeviceManager(m_pManager);
        m_pManager = nullptr;
    }
    m_pFactory->Release();
    m_pFactory = nullptr;
}

void COrvDiagnosticDlg::OnTestCamera() {
    // The flag stays set while DoModal blocks. A device handler that closes the test clears it
    // early.
    m_bCameraTestRunning = TRUE;
    m_cameraTestDlg.DoModal();
    m_bCameraTestRunning = FALSE;
}

void COrvDiagnosticDlg::OnTestSpeakerphone() {
    m_bSpeakerphoneTestRunning = TRUE;
    m_speakerPhoneTestDlg.DoModal();
    m_bSpeakerphoneTestRunning = FALSE;
}
