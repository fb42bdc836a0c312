/*
 * Describes the about box once, in a function-local static built on first use, and gives every
 * CAboutDlg that same template: an icon, two lines of text and a default OK button.
 */
#include "checkup/about_dlg.h"

#include "checkup/checkup_resources.h"

const DialogTemplate& CAboutDlg::Template100() {
    static const DialogTemplate dialog{
        IDD_ABOUTBOX, u"About Auditron MX7700 Diagnostic Utility", 170, 62, u"MS Shell Dlg", 8, true,
        {
            {IDR_MAINFRAME, ControlKind::Icon, u"", 14, 14, 21, 20},
            {IDC_ABOUT_VERSION, ControlKind::Static, u"Auditron MX7700 Diagnostic Utility, Version 1.0", 42, 14, 114, 8},
            {IDC_ABOUT_NOTICE, ControlKind::Static, u"Copyright (C) Auditron. All rights reserved.", 42, 26, 114, 8},
            {IDOK, ControlKind::DefPushButton, u"OK", 113, 41, 50, 14},
        }};
    return dialog;
}

CAboutDlg::CAboutDlg(CWnd* pParent) : CDialog(Template100(), pParent) {}
