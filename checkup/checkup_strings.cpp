/*
 * The string table in code: only IDS_ABOUTBOX has text, and any other ID gives an empty string.
 */
#include "checkup/checkup_strings.h"

#include "checkup/checkup_resources.h"

wstring16 LoadResourceString(UINT nId) {
    switch (nId) {
    case IDS_ABOUTBOX:
        return u"&About Auditron MX7700 Diagnostic Utility...";
    default:
        return {};
    }
}
