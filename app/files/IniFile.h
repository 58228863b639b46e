#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The settings file on disk. Every read looks at the file as it is now, and
// every write goes to the file at once (crash-safe: the old file or the new
// one, never a part). A file that is missing or cannot be read gives the
// defaults; a write that fails throws UserError "Unable to write to <path>".
class IniFile {
public:
    // Longest text value returned by ReadString, in bytes.
    static constexpr std::size_t kMaxTextLength = 2047;

    explicit IniFile(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback) const;
    // True exactly when the value reads as a non-zero integer.
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;

    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

private:
    std::string path_;
};
