#pragma once
// The allow and block lists of the program folder, followed on disk, and the
// screening of an incoming call with them: the one object the program keeps
// for call blocking. Poll() belongs on a timer of about a second; the files
// are then read again within about two seconds of a change.

#include <string>
#include <string_view>

#include "app/blocking/BlockingSettings.h"
#include "app/blocking/ListWatcher.h"
#include "app/blocking/ScreeningDecision.h"

inline constexpr const char* kBlockListFile = "blocklist.txt";
inline constexpr const char* kAllowListFile = "allowlist.txt";

class CallBlocking {
public:
    // `folder` with a trailing '/'. `report` gets each sentence for the user
    // once (skipped lines, files that cannot be read).
    CallBlocking(const std::string& folder, ToNationalForm toNational, ListWatcher::Report report);

    // Looks at both files and reads again what changed.
    void Poll();
    void SetToNationalForm(const ToNationalForm& toNational);

    // The decision for an incoming call (number as the row will hold it),
    // with the lists as the last Poll() read them.
    Screening Screen(std::string_view number, bool lineInUse, bool phoneBookNames, bool contactNames,
                     const BlockingSettings& settings) const;

    const std::string& BlockListPath() const { return block_.Path(); }
    const std::string& AllowListPath() const { return allow_.Path(); }
    const std::vector<ListRule>& BlockRules() const { return block_.Rules(); }
    const std::vector<ListRule>& AllowRules() const { return allow_.Rules(); }

private:
    ListWatcher block_;
    ListWatcher allow_;
};
