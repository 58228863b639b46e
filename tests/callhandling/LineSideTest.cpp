// The real mute and port code on a machine without a sound card or a
// parallel port: the ways they fail.

#include <gtest/gtest.h>

#include <cerrno>

#include "app/lineside/SystemLineSide.h"
#include "app/files/UserError.h"
#include "tests/support/Files.h"

namespace {

// A card number that no machine has; the tests must never switch the mute of
// a real card.
const char* const kNoCard = "hw:31";

TEST(AlsaMasterMute, AMissingCardGivesTheAlsaErrorInTheUsersText) {
    const int error = AlsaMasterMute(kNoCard).SetMute(true);
    ASSERT_LT(error, 0);
    EXPECT_EQ(AlsaMasterMute(kNoCard).SetMute(false), error);

    SystemLineSide line(AlsaMasterMute(kNoCard), ParallelPort("/nonexistent/parport0"));
    for (const bool mute : {true, false}) {
        try {
            line.SetMasterMuteValue(mute);
            ADD_FAILURE() << "no error for mute " << mute;
        } catch (const UserError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "SetMasterMuteValue failure, multimedia system error #" + std::to_string(error));
        }
    }
}

TEST(ParallelPort, FailsAtTheStepThatCannotBeDone) {
    testsupport::TempFolder folder;
    const std::string plainFile = folder.Write("parport0", "unchanged");
    const struct {
        std::string device;
        int error;
    } cases[] = {
        {folder.File("missing"), ENOENT},
        {folder.Path(), EISDIR},
        {plainFile, ENOTTY},  // opens, but is no parallel port: the claim fails
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParallelPort(c.device).WriteData(0xFF), c.error) << c.device;
        // The line side stays silent about it.
        SystemLineSide line(AlsaMasterMute(kNoCard), ParallelPort(c.device));
        EXPECT_NO_THROW(line.WriteParallelData(kParallelOffHook));
        EXPECT_NO_THROW(line.WriteParallelData(kParallelOnHook));
    }
    EXPECT_EQ(testsupport::ReadFile(plainFile), "unchanged");
}

}  // namespace
