#pragma once
#include <string>

// A decision the call handler asks for before an incoming call's row is
// written: what the program does with the call. Without a screen every call
// rings.
class CallScreen {
public:
    enum class Verdict {
        Ring,  // recorded and told as a ring
    };

    virtual ~CallScreen() = default;
    // `number` as the row will hold it, `name` as the phone book or the
    // network named the caller.
    virtual Verdict Screen(const std::string& number, const std::string& name) = 0;
};
