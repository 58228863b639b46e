#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Whole-file reads and crash-safe whole-file writes, shared by the settings
// file, calls.log and phonebook.log. Failures are std::system_error carrying
// errno, so that callers can put the system's reason into their own message
// (code().message() is the strerror text).

// True when something (of any kind) exists at `path`.
bool PathExists(const std::string& path);

// Reads every byte of the file.
std::string ReadFileBytes(const std::string& path);

// Who may read a file that the program saves.
enum class FileAccess {
    Usual,      // an existing file keeps its mode, a new one gets 0666 less the umask
    OwnerOnly,  // mode 0600, from the moment the file exists (a file holding a password)
};

// Replaces the file's contents with `bytes` so that a crash, a kill or a full
// disk leaves either the old file or the new one, never a part of either:
// the bytes go to a new file in the same folder, which is flushed to disk and
// then renamed over the old one; the folder is flushed after the rename. The
// new file is named "<file>.tmp.<pid>.<n>" until the rename. A symbolic link is followed, so the link
// stays and its target is replaced. An existing file's permission bits are
// kept. With OwnerOnly the new file is made with mode 0600 before any byte
// goes into it, so no other user can open it at any time, not even through
// an early descriptor. On failure the temporary file is removed and the old
// file is intact.
void WriteFileAtomically(const std::string& path, std::string_view bytes, FileAccess access = FileAccess::Usual);

// The same, with the bytes handed over in pieces by `produce`, which calls
// its argument once per piece; no copy of the whole file is held in memory.
// An exception thrown by `produce` ends the save as a failure would.
using ByteWriter = std::function<void(std::string_view)>;
void WriteFileAtomically(const std::string& path, const std::function<void(const ByteWriter&)>& produce,
                         FileAccess access = FileAccess::Usual);

// Removes what a save to `path` that was killed before its rename left: the
// files "<file>.tmp.<pid>.<n>" beside it whose process no longer runs.
// Returns the paths removed. Called at start-up, before the file is read.
std::vector<std::string> RemoveStrayTemporaryFiles(const std::string& path);

// Renames the file at `path` to the first of "<path>.unreadable",
// "<path>.unreadable.1", "<path>.unreadable.2", ... that does not exist yet,
// and returns that name. Never replaces an existing file.
std::string MoveAside(const std::string& path);

// Remembers a file that existed but could not be read when it was loaded, so
// that the first save to the same path keeps the old bytes instead of
// destroying them: the file is moved aside first and the caller tells the
// user the new name once.
class UnreadableFileGuard {
public:
    void NoteUnreadable(const std::string& path) { path_ = path; }
    void Clear() { path_.clear(); }

    // Called before each save to `path`. When `path` is the remembered
    // unreadable file and it is still there, moves it aside and returns the
    // message for the user; otherwise returns an empty text. Throws
    // std::system_error when the move fails, so that the save does not go
    // ahead and overwrite the file. The caller keeps the message until a
    // save has succeeded and then shows it.
    std::string BeforeSave(const std::string& path);

private:
    std::string path_;
};
