#pragma once
// Keeps the rules of one list file in step with the file on disk.
//
// The owner calls Poll() about once a second; each call looks at the file's
// identity, size and times (one stat) and reads the file again only when
// they changed, so an editor that rewrites the file in place and one that
// replaces it with a new file are both noticed. A missing file holds no
// rules. A file that exists but cannot be read holds no rules either and is
// reported once, until it can be read again. Each skipped line is reported
// once, when it first appears. Not thread-safe: one thread polls and reads.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/blocking/ListRule.h"

class ListWatcher {
public:
    // One sentence for the user (the caller writes it to stderr).
    using Report = std::function<void(const std::string&)>;

    ListWatcher(std::string path, ToNationalForm toNational, Report report);

    // Looks at the file and reads it again when it changed since the last
    // look (always on the first). True when the rules were read again.
    bool Poll();

    // A new country function; the file is read again at the next Poll().
    void SetToNationalForm(ToNationalForm toNational);

    const std::vector<ListRule>& Rules() const { return rules_; }
    // The file exists but its last read failed.
    bool Unreadable() const { return unreadable_; }
    const std::string& Path() const { return path_; }

private:
    struct Look {
        bool exists = false;
        unsigned long long device = 0, inode = 0, size = 0;
        long long modifiedSec = 0, modifiedNsec = 0, changedSec = 0, changedNsec = 0;
        int error = 0;  // of the stat, other than "does not exist"
        bool operator==(const Look&) const = default;
    };
    Look LookAtFile() const;
    void Load(const Look& look);
    void ReportProblems(const RuleList& list);
    void ReportUnreadable(const std::string& reason);

    std::string path_;
    std::string name_;  // the file's name, for the reports
    ToNationalForm toNational_;
    Report report_;
    std::optional<Look> last_;
    std::vector<ListRule> rules_;
    bool unreadable_ = false;
    std::string unreadableReason_;
    std::vector<ListProblem> reported_;
};
