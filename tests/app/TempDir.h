/*
 * These helpers give each test a temporary folder that removes itself, whole-file reads and writes
 * in binary mode, and Golden(), which reads expected output from the app folder of the test data.
 */
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

// A fresh folder for one test, removed with everything in it afterwards.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the trailing XXXXXX in place, so the string must be writable and then
        // holds the created folder's name.
        std::string pattern = (std::filesystem::temp_directory_path() / "br-app-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing, and any failure to remove
        // the folder is ignored.
        std::filesystem::remove_all(path_, ignored);
    }
    // Copying is deleted so that two objects never remove the same folder.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string ReadBytes(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) throw std::runtime_error("cannot read " + path);
    std::string bytes;
    char buffer[4096];
    // The file is read in 4096-byte blocks until fread returns 0. Binary mode keeps CRLF and other
    // bytes unchanged.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A single check after the write catches both a failed open and a failed write.
    if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::string Golden(const std::string& name) {
    // BR_TESTDATA_DIR must be defined as a string when the tests are compiled.
    return ReadBytes(std::string(BR_TESTDATA_DIR) + "/app/" + name);
}
