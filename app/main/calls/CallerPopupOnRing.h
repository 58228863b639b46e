#pragma once
#include <functional>
#include <string>

#include "app/main/calls/CallEvent.h"
#include "app/main/settings/Settings.h"

// The caller pop-up as a listener of the call events: at each ring, when the
// settings ask for the pop-up, shows the caller with the window title as its
// caption (the name, or the number of a caller nobody named). `show` must
// not wait for the user.
class CallerPopupOnRing {
public:
    using Show = std::function<void(const std::string& caption, const std::string& name, const std::string& number,
                                    const std::string& company)>;

    CallerPopupOnRing(const TSettings& settings, Show show) : settings_(settings), show_(std::move(show)) {}

    void operator()(const CallEvent& event) const;

private:
    const TSettings& settings_;
    Show show_;
};
