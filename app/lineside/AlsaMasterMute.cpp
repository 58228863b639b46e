/*
 * Sets the master mute through the ALSA simple mixer: SetMute opens a mixer, attaches it to the
 * card, loads its elements, finds element "Master" at index 0 and sets its playback switch on
 * every channel. Each failing step returns its negative code at once, and the mixer and element id
 * are freed by their unique_ptrs on every path. FailureText turns such a code into the user's
 * message.
 */
#include "app/lineside/AlsaMasterMute.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <utility>

namespace {

// ALSA prints its own diagnostics on standard error; the program reports a
// failed mute in its own words instead, so those are dropped.
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa() {
    // The handler is installed once per process, by the first SetMute, whichever thread makes it.
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(IgnoreAlsaMessage); });
}

struct MixerCloser {
    void operator()(snd_mixer_t* mixer) const { snd_mixer_close(mixer); }
};
struct SelemIdFree {
    void operator()(snd_mixer_selem_id_t* id) const { snd_mixer_selem_id_free(id); }
};

}  // namespace

AlsaMasterMute::AlsaMasterMute(std::string card) : card_(std::move(card)) {}

int AlsaMasterMute::SetMute(bool mute) const {
    SilenceAlsa();
    snd_mixer_t* raw = nullptr;
    if (const int rc = snd_mixer_open(&raw, 0); rc < 0) return rc;
    // Owned from here on, so each early return below closes the mixer.
    const std::unique_ptr<snd_mixer_t, MixerCloser> mixer(raw);
    if (const int rc = snd_mixer_attach(mixer.get(), card_.c_str()); rc < 0) return rc;
    if (const int rc = snd_mixer_selem_register(mixer.get(), nullptr, nullptr); rc < 0) return rc;
    if (const int rc = snd_mixer_load(mixer.get()); rc < 0) return rc;

    snd_mixer_selem_id_t* rawId = nullptr;
    if (const int rc = snd_mixer_selem_id_malloc(&rawId); rc < 0) return rc;
    const std::unique_ptr<snd_mixer_selem_id_t, SelemIdFree> id(rawId);
    snd_mixer_selem_id_set_index(id.get(), 0);
    snd_mixer_selem_id_set_name(id.get(), "Master");
    snd_mixer_elem_t* const element = snd_mixer_find_selem(mixer.get(), id.get());
    if (element == nullptr) return -ENOENT;
    if (!snd_mixer_selem_has_playback_switch(element)) return -ENOTSUP;
    // The playback switch is "on" when sound plays: muting switches it off.
    return snd_mixer_selem_set_playback_switch_all(element, mute ? 0 : 1);
}

std::string AlsaMasterMute::FailureText(int error) {
    return "SetMasterMuteValue failure, multimedia system error #" + std::to_string(error);
}
