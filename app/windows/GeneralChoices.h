#pragma once
#include <string>

// The seven options of the General setup window, as the window takes them
// and hands them back.
struct GeneralChoices {
    bool AllowCloseX = false;   // the close box sends the program to the taskbar
    bool Popup = false;         // the caller pop-up
    bool SwitchPar = false;     // the parallel port follows the handset
    bool Prefix = false;        // outgoing numbers may begin with PrefixNumber
    std::string PrefixNumber;   // as typed, not checked
    bool PrefixBracket = false; // the prefix in brackets in the call log
    bool MuteSound = false;     // the master volume muted while off hook

    bool operator==(const GeneralChoices&) const = default;
};
