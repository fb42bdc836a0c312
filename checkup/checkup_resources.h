// Resource identifiers of the diagnostic program: dialog templates, strings,
// icons, the registry script and the controls of the main dialog.
#pragma once

#include "platform/types/wintypes.h"

constexpr int IDD_ABOUTBOX = 100;
constexpr UINT IDS_ABOUTBOX = 101;
constexpr int IDD_ORVDIAGNOSTIC_DIALOG = 102;
constexpr int IDR_CHECKUP_REGISTRY = 103;
constexpr int IDR_MAINFRAME = 128;
constexpr int IDD_CAMERA_TEST = 129;
constexpr int IDD_SPEAKERPHONE_TEST = 130;

// The system-menu entry that opens the about box.
constexpr UINT IDM_ABOUTBOX = 0x0010;

// Controls of the main dialog.
constexpr int IDC_LINK_SUPPORT = 1000;
constexpr int IDC_STATIC_BLANK = 1001;
constexpr int IDC_GROUP_TESTS = 1002;
constexpr int IDC_TEST_CAMERA = 1003;
constexpr int IDC_TEST_SPEAKERPHONE = 1004;

// The about box's text lines.
constexpr int IDC_ABOUT_VERSION = 1011;
constexpr int IDC_ABOUT_NOTICE = 1012;

// Controls of the test dialogs.
constexpr int IDC_VIDEO_FRAME = 1005;
constexpr int IDC_TILT_UP = 1006;
constexpr int IDC_TILT_DOWN = 1007;
constexpr int IDC_PAN_RIGHT = 1008;
constexpr int IDC_PAN_LEFT = 1009;
constexpr int IDC_ZOOM_SLIDER = 1010;
constexpr int IDC_ZOOM_LABEL = -1;  // the static "Zoom:" (IDC_STATIC)
constexpr int IDC_SPEAKERPHONE_TEXT = 1007;
constexpr int IDC_SPEAKERPHONE_START = 1008;
constexpr int IDC_SPEAKERPHONE_STATUS = 1009;
// Not in the original resources: the recording's progress and level.
constexpr int IDC_SPEAKERPHONE_PROGRESS = 1010;
