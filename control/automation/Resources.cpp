/*
 * Serves the library's resources by id: the strings, the About box and General page as constexpr
 * dialog tables, and the two handset icons from included XPM arrays. Each lookup returns nullptr
 * for an id it does not know.
 */
#include "control/automation/Resources.h"

#include <array>

namespace {
#include "control/automation/icons/offhook32.xpm"
#include "control/automation/icons/onhook32.xpm"

// The icon item names IDI_ABOUTDLL, an id that IconXpm answers with nullptr.
constexpr std::array kAboutItems{
    DialogItem{DialogItemKind::Icon, IDC_STATIC, nullptr, IDI_ABOUTDLL, 10, 10, 20, 20},
    DialogItem{DialogItemKind::Text, IDC_STATIC, "Tavi Control, Version 1.1", 0, 40, 10, 170, 8},
    DialogItem{DialogItemKind::DefaultButton, IDOK, "OK", 0, 221, 7, 32, 14},
};

// FindDialogResource hands out pointers to these namespace-scope constants, so they stay valid for
// the whole run.
constexpr DialogResource kAboutBox{
    IDD_ABOUTBOX_TAVI, "About Tavi Control", 260, 55, 8, "MS Sans Serif", false,
    std::span<const DialogItem>(kAboutItems)};

// The property page has no controls and exchanges no properties.
constexpr DialogResource kGeneralPage{
    IDD_PROPPAGE_TAVI, "General", 250, 62, 8, "MS Sans Serif", true, std::span<const DialogItem>()};

}  // namespace

const char* LoadStringResource(int id) {
    switch (id) {
    case IDS_TAVI: return "Tavi Control";
    case IDS_TAVI_PPG: return "Tavi Property Page";
    case IDS_TAVI_PPG_CAPTION: return "General";
    default: return nullptr;
    }
}

const DialogResource* FindDialogResource(int id) {
    switch (id) {
    case IDD_ABOUTBOX_TAVI: return &kAboutBox;
    case IDD_PROPPAGE_TAVI: return &kGeneralPage;
    default: return nullptr;
    }
}

const char* const* IconXpm(int iconId) {
    switch (iconId) {
    case IDI_OFF_HOOK: return offhook32_xpm;
    case IDI_ON_HOOK: return onhook32_xpm;
    default: return nullptr;
    }
}
