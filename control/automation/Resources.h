#pragma once
// The control library's resources as plain data: its string table, the About
// box, the empty "General" property page and the two handset icons. A host
// with a window system builds real dialogs and pictures from these; without
// one they are simply not shown.

#include <cstdint>
#include <span>

// String resources.
inline constexpr int IDS_TAVI = 1;              // "Tavi Control"
inline constexpr int IDS_TAVI_PPG = 2;          // "Tavi Property Page"
inline constexpr int IDS_TAVI_PPG_CAPTION = 200;  // "General"

// Dialog resources.
inline constexpr int IDD_ABOUTBOX_TAVI = 1;
inline constexpr int IDD_PROPPAGE_TAVI = 200;

// Icon resources.
inline constexpr int IDI_ABOUTDLL = 1;    // the module's icon, shown in the About box
inline constexpr int IDI_OFF_HOOK = 201;  // a handset held in a hand (off hook, or disconnected)
inline constexpr int IDI_ON_HOOK = 202;   // a handset lying alone (on hook)

inline constexpr int IDOK = 1;
inline constexpr int IDC_STATIC = -1;

// The stock BackColor at creation and after a reset: an OLE_COLOR that names
// the system colour "button face" (high bit set, index 15), which the host
// turns into its own palette's button colour when it paints.
inline constexpr std::uint32_t DEFAULT_BACK_COLOR = 0x8000000Fu;

enum class DialogItemKind : std::uint8_t { Icon, Text, DefaultButton };

// One control of a dialog; coordinates and sizes in dialog units.
struct DialogItem {
    DialogItemKind kind;
    int id;           // command id (IDOK) or IDC_STATIC
    const char* text; // button or label text; nullptr for an icon
    int iconId;       // icon resource for an Icon item, else 0
    int x, y, width, height;
};

struct DialogResource {
    int id;
    const char* caption;
    int width, height;       // dialog units
    int fontPointSize;
    const char* fontName;
    bool childPage;          // a property page (child window) rather than a modal popup
    std::span<const DialogItem> items;
};

// nullptr for an id the library does not have.
const char* LoadStringResource(int id);
const DialogResource* FindDialogResource(int id);

// The handset icons as XPM image data (32 x 32, 16 colours), which an image
// library can read directly; nullptr for any other id.
const char* const* IconXpm(int iconId);
