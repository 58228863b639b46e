#include "app/lineside/SystemLineSide.h"

#include <utility>

#include "app/files/UserError.h"

SystemLineSide::SystemLineSide(AlsaMasterMute mute, ParallelPort port)
    : mute_(std::move(mute)), port_(std::move(port)) {}

void SystemLineSide::SetMasterMuteValue(bool mute) {
    if (const int error = mute_.SetMute(mute); error != 0) {
        throw UserError(AlsaMasterMute::FailureText(error));
    }
}

void SystemLineSide::WriteParallelData(std::uint8_t value) {
    // A machine without the port, or a user without access to it, sees no
    // effect: the result is deliberately not reported.
    static_cast<void>(port_.WriteData(value));
}
