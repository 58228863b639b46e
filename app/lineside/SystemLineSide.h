#pragma once
#include <memory>

#include "app/lineside/AlsaMasterMute.h"
#include "app/lineside/LineSide.h"
#include "app/lineside/ParallelPort.h"

// The machine's own line side: the ALSA master mute of the default card and
// /dev/parport0.
class SystemLineSide final : public LineSide {
public:
    SystemLineSide() = default;
    SystemLineSide(AlsaMasterMute mute, ParallelPort port);

    void SetMasterMuteValue(bool mute) override;
    void WriteParallelData(std::uint8_t value) override;

private:
    AlsaMasterMute mute_;
    ParallelPort port_;
};
