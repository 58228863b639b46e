#pragma once
// Temporary folders and whole-file reads and writes for tests.

#include <chrono>
#include <string>

namespace testsupport {

// A fresh folder for one test, removed with everything in it afterwards.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // With a trailing '/', so that a name can be appended directly.
    const std::string& Path() const { return path_; }
    // The path of name inside the folder.
    std::string File(const std::string& name) const { return path_ + name; }
    // Writes a file inside the folder and returns its path.
    std::string Write(const std::string& name, const std::string& contents) const;

private:
    std::string path_;
};

// The file's bytes; throws when it cannot be opened.
std::string ReadFile(const std::string& path);
// Replaces the file's contents; throws when it cannot be written.
void WriteFile(const std::string& path, const std::string& contents);
// Polls the file until it contains text; false when the time runs out. The
// file need not exist yet.
bool WaitForFileText(const std::string& path, const std::string& text,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));

// A USB adapter pulled out: the device name `link` (the emulator's link to
// its pseudo-terminal) now leads to a device that is not there. Call it
// before the emulator ends: the number of its pseudo-terminal is handed to
// the next one opened, perhaps by another test running beside this one, and
// a program that reopened the old name would share that test's line.
void UnplugDevice(const std::string& link);

}  // namespace testsupport
