#pragma once
// One running copy per program folder. Each copy rewrites phonebook.log and
// calls.log whole from its own memory, so two copies in one folder would
// undo each other's saves. The first copy holds an advisory lock on the
// folder itself for its whole run; the kernel drops it when the process ends
// in any way, so a killed copy never leaves a lock behind, and no file is
// created for it.
#include <string>

class InstanceLock {
public:
    enum class Outcome {
        Held,           // this copy is the one running from the folder
        AlreadyRunning  // another copy holds the folder
    };

    // Tries to take the lock of `programFolder`. A folder that cannot be
    // opened or locked for another reason counts as held: the program then
    // runs as it would without the lock and reports its files' failures.
    explicit InstanceLock(const std::string& programFolder);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    Outcome Result() const { return outcome_; }

private:
    int fd_ = -1;
    Outcome outcome_ = Outcome::Held;
};
