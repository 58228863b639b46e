#pragma once
#include <string>

// A decision the call handler asks for before an incoming call's row is
// written: what the program does with the call. Without a screen every call
// rings.
class CallScreen {
public:
    enum class Verdict {
        Ring,   // recorded and told as a ring
        Block,  // refused: the screen has taken the line and will release it
    };
    struct Decision {
        Verdict verdict = Verdict::Ring;
        // For a refused call: the name its row shows.
        std::string label;
    };

    virtual ~CallScreen() = default;
    // `number` as the row will hold it, `name` as the phone book or the
    // network named the caller. Asked once per incoming call.
    virtual Decision Screen(const std::string& number, const std::string& name) = 0;
};
