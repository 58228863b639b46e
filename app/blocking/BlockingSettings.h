#pragma once
// The switches of call blocking, as the settings file gives them.

struct BlockingSettings {
    bool enabled = true;       // false: no call is refused, whatever the lists say
    bool withheld = false;     // refuse calls whose number is withheld
    bool unavailable = false;  // refuse calls whose number is unavailable
};
