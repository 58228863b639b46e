#pragma once
#include <cstdint>

// What the remote-viewing window sets, as it takes it and hands it back.
struct RemoteViewChoices {
    bool HttpEnabled = false;         // the page server switched on
    bool HttpRefreshEnabled = false;  // the page reloads itself
    std::int32_t HttpRefreshTime = 0; // minutes between reloads

    bool operator==(const RemoteViewChoices&) const = default;
};
