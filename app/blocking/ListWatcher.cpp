/*
 * Polls one list file by comparing a stat snapshot with the last one and reloading only on a
 * difference. Load clears the rules first, so a failed stat or read leaves none. The report
 * helpers remember the problems and the unreadable reason, so that each message goes out once.
 */
#include "app/blocking/ListWatcher.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "app/blocking/ListReader.h"
#include "app/files/FileIo.h"

ListWatcher::ListWatcher(std::string path, ToNationalForm toNational, Report report)
    : path_(std::move(path)), toNational_(std::move(toNational)), report_(std::move(report)) {
    // Reports use only the part after the last '/', such as "blocklist.txt".
    const std::size_t slash = path_.rfind('/');
    name_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

bool ListWatcher::Poll() {
    const Look look = LookAtFile();
    // Every field is compared, the error included, so a stat that keeps failing the same way loads
    // only once.
    if (last_ && *last_ == look) return false;
    last_ = look;
    Load(look);
    return true;
}

void ListWatcher::SetToNationalForm(ToNationalForm toNational) {
    toNational_ = std::move(toNational);
    // Dropping the last look forces a reload even though the file is unchanged.
    last_.reset();
}

ListWatcher::Look ListWatcher::LookAtFile() const {
    Look look;
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) {
        // A missing path, or one through something that is not a folder, counts as no file rather
        // than an error.
        if (errno != ENOENT && errno != ENOTDIR) look.error = errno;
        return look;
    }
    look.exists = true;
    look.device = st.st_dev;
    look.inode = st.st_ino;
    look.size = static_cast<unsigned long long>(st.st_size);
    look.modifiedSec = st.st_mtim.tv_sec;
    look.modifiedNsec = st.st_mtim.tv_nsec;
    look.changedSec = st.st_ctim.tv_sec;
    look.changedNsec = st.st_ctim.tv_nsec;
    return look;
}

void ListWatcher::Load(const Look& look) {
    rules_.clear();
    if (look.error != 0) {
        ReportUnreadable(std::strerror(look.error));
        return;
    }
    if (!look.exists) {
        unreadable_ = false;
        unreadableReason_.clear();
        // Forgetting the problems means lines skipped before are reported again if the file comes
        // back.
        reported_.clear();
        return;
    }
    std::string bytes;
    try {
        bytes = ReadFileBytes(path_);
    } catch (const std::system_error& error) {
        ReportUnreadable(error.code().message());
        return;
    }
    unreadable_ = false;
    unreadableReason_.clear();
    RuleList list = ReadRuleList(bytes, toNational_);
    ReportProblems(list);
    rules_ = std::move(list.rules);
}

void ListWatcher::ReportProblems(const RuleList& list) {
    for (const ListProblem& problem : list.problems) {
        bool known = false;
        for (const ListProblem& old : reported_) {
            // A problem is new unless the same line has the same reason, so a line moved by an
            // edit above it is reported again.
            if (old.line == problem.line && old.reason == problem.reason) known = true;
        }
        if (!known && report_)
            report_(name_ + " line " + std::to_string(problem.line) + " is skipped: " + problem.reason);
    }
    reported_ = list.problems;
}

void ListWatcher::ReportUnreadable(const std::string& reason) {
    reported_.clear();
    if (unreadable_ && unreadableReason_ == reason) return;
    unreadable_ = true;
    unreadableReason_ = reason;
    if (report_) report_("Cannot read " + path_ + ": " + reason + ". Its rules do not apply until it can be read.");
}
