#pragma once
// Fixed identity of the control library: class, interface and type library
// identifiers, ProgIDs and type names.

#include "control/automation/TaviInterface.h"

namespace tavi {


inline constexpr const char* kControlProgId = "Tavi.TaviCtrl.1";
inline constexpr const char* kControlTypeName = "Tavi Control";
inline constexpr const char* kPropPageProgId = "Tavi.TaviPropPage.1";
inline constexpr const char* kPropPageTypeName = "Tavi Property Page";

// Registered status bits of the control: recompose on resize (0x20000),
// set client site first (0x100), activate when visible (0x80), inside-out
// (0x10), can't link inside (0x1).
inline constexpr unsigned kControlMiscStatus = 0x20191;
inline constexpr int kToolboxBitmapResource = 1;

}  // namespace tavi
