/*
 * Test helpers for files. TempFolder creates a private folder in its constructor and deletes the
 * whole tree in its destructor, so paths from File or Write are valid only while the object lives.
 * ReadFile and WriteFile copy whole files in binary and throw on failure. WaitForFileText polls a
 * file until some text shows up. UnplugDevice swaps a device name for a dangling link in one step.
 */
#include "tests/support/Files.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace testsupport {

namespace {

// The file's bytes, or nothing when it cannot be opened.
bool TryReadFile(const std::string& path, std::string& bytes) {
    // Binary mode keeps CR LF and every other byte exactly as it is on disk.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    bytes = text.str();
    return true;
}

}  // namespace

TempFolder::TempFolder() {
    // mkdtemp replaces the six X's in place with unique characters and creates the folder, so
    // pattern becomes the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "br-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when the removal fails.
    std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::Write(const std::string& name, const std::string& contents) const {
    const std::string path = File(name);
    WriteFile(path, contents);
    return path;
}

std::string ReadFile(const std::string& path) {
    std::string bytes;
    if (!TryReadFile(path, bytes)) throw std::runtime_error("cannot read " + path);
    return bytes;
}

void WriteFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    // One check after the write covers both a file that could not be opened and a write that
    // failed.
    if (!out) throw std::runtime_error("cannot write " + path);
}

bool WaitForFileText(const std::string& path, const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string bytes;
    // The file is read once before the deadline is first checked, so a zero timeout still reports
    // text that is already there.
    while (!TryReadFile(path, bytes) || bytes.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void UnplugDevice(const std::string& link) {
    const std::string replacement = link + ".unplugging";
    // create_symlink fails when the name already exists, so anything left under this name by an
    // earlier call is removed first.
    std::filesystem::remove(replacement);
    // Nothing named link + ".unplugged" is made here, so the new link dangles.
    std::filesystem::create_symlink(link + ".unplugged", replacement);
    std::filesystem::rename(replacement, link);  // at once: never a moment without the name
}

}  // namespace testsupport
