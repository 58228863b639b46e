#pragma once
#include <string>

// The master mute through the ALSA simple mixer: the playback switch of the
// element "Master" of one card's mixer ("default" unless told otherwise).
// The element is looked up afresh on every call, so a card that appears or
// goes away during the run is followed.
class AlsaMasterMute {
public:
    explicit AlsaMasterMute(std::string card = "default");

    // Switches playback off (mute true) or on. Returns 0 when done, otherwise
    // the negative ALSA error number of the step that failed: opening or
    // loading the mixer as ALSA reports it, -ENOENT when the card has no
    // element "Master", -ENOTSUP when that element has no playback switch.
    int SetMute(bool mute) const;

    // The user's text for a non-zero result of SetMute.
    static std::string FailureText(int error);

private:
    std::string card_;
};
