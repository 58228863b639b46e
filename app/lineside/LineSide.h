#pragma once
#include <cstdint>

// What the handset's hook state switches outside the program: the master
// volume's mute and the data lines of the first parallel port. The hook
// handlers call these on the user-interface thread; a realisation keeps no
// call state of its own and restores nothing at exit.
class LineSide {
public:
    virtual ~LineSide() = default;

    // Mutes (true) or unmutes (false) the master volume. Throws UserError
    // "SetMasterMuteValue failure, multimedia system error #<n>" when the
    // mixer cannot be reached or refuses the setting.
    virtual void SetMasterMuteValue(bool mute) = 0;

    // Puts `value` on the eight data lines of the first parallel port. A
    // machine without the port, or without permission to use it, sees no
    // effect and nothing is reported.
    virtual void WriteParallelData(std::uint8_t value) = 0;
};

// The values the hook handlers put on the parallel port.
inline constexpr std::uint8_t kParallelOffHook = 0xFF;  // all data lines high
inline constexpr std::uint8_t kParallelOnHook = 0x00;   // all data lines low
