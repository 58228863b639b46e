#pragma once
// What the host knows of the caller-ID control: its class, its dispatch and
// event interfaces, and the DISPIDs of their members.

#include "control/automation/TaviInterface.h"

namespace tavilib {

using tavi::CLSID_Tavi;
using tavi::DIID__DTavi;
using tavi::DIID__DTaviEvents;
namespace dispid = tavi::dispid;

}  // namespace tavilib
