/*
 * Reads and writes single settings by rereading the whole file on each call. Reads look the key up
 * in fresh bytes and fall back when the file, section, key or number is missing. Writes rebuild
 * the full text with the one value changed and replace the file atomically.
 */
#include "app/files/IniFile.h"

#include <optional>
#include <system_error>

#include "app/files/FileIo.h"
#include "app/files/IniText.h"
#include "app/files/UserError.h"

namespace {

// Any system_error from reading, a missing file included, counts as no file, so each reader
// returns its fallback.
std::optional<std::string> ReadIfReadable(const std::string& path) {
    try {
        return ReadFileBytes(path);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

}  // namespace

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback) const {
    const auto text = ReadIfReadable(path_);
    if (!text) return fallback;
    const auto value = FindIniValue(*text, section, key);
    if (!value) return fallback;
    return ParseIniInteger(*value).value_or(fallback);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
    // The fallback goes in as 1 or 0, so a missing or non-numeric value hands it back unchanged.
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const {
    const auto text = ReadIfReadable(path_);
    std::string_view value = fallback;
    if (text) {
        if (const auto found = FindIniValue(*text, section, key)) value = *found;
    }
    return std::string(value.substr(0, kMaxTextLength));
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    try {
        // A file that exists but cannot be read is not replaced: writing one
        // key would throw away every other line of it.
        const std::string old = PathExists(path_) ? ReadFileBytes(path_) : std::string();
        WriteFileAtomically(path_, SetIniValue(old, section, key, value));
    } catch (const std::system_error&) {
        // A failed read, temporary file or rename all end in this one message.
        throw UserError("Unable to write to " + path_);
    }
}
