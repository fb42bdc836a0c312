// CMFCLinkCtrl: a push button that opens its URL with the desktop's opener
// when clicked (through the front end); the dialog gets BN_CLICKED as well.
#pragma once

#include "platform/dialogs/cwnd.h"

class CMFCLinkCtrl : public CButton {
public:
    void SetURL(const wstring16& url) { m_url = url; }
    const wstring16& GetURL() const { return m_url; }

private:
    wstring16 m_url;
};
