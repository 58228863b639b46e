// The number library warmed up on its own thread while this thread already
// compares numbers (a binary of its own, so that the library is cold when
// the test starts; run under TSan too).
#include "app/numbers/NumberLibraryWarmUp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/numbers/NumberForms.h"

namespace {

TEST(NumberLibraryWarmUp, NumbersAreComparedWhileTheLibraryWarmsUp) {
    NumberLibraryWarmUp warmUp("GB");
    const NumberForms forms("GB");
    EXPECT_TRUE(forms.SameNumber("01632 960333", "+44 1632 960333"));
    EXPECT_EQ(forms.ToNational("0044 1632 960333"), "01632960333");
    for (int i = 0; i < 1000 && !warmUp.Done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(warmUp.Done());
}

TEST(NumberLibraryWarmUp, WithoutACountryNothingIsStarted) {
    const NumberLibraryWarmUp warmUp("");
    EXPECT_TRUE(warmUp.Done());
}

}  // namespace
