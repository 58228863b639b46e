#pragma once
#include <cstdint>
#include <string>

class IniFile;

// The program's settings, one record for the run. A value-initialised record
// holds zeros and an empty prefix: what the program runs with when the
// settings file could not be written at start-up.
struct TSettings {
    std::int32_t Port = 0;
    bool HttpEnabled = false;
    bool HttpRefreshEnabled = false;
    std::int32_t HttpRefreshTime = 0;  // minutes
    bool AllowCloseX = false;
    bool Popup = false;
    bool SwitchPar = false;
    bool Prefix = false;
    std::string PrefixNumber;
    bool PrefixBracket = false;
    bool MuteSound = false;

    bool operator==(const TSettings&) const = default;
};

// The name of the settings file in the program folder.
inline constexpr const char* kSettingsFileName = "callerid.ini";

// Writes the eleven keys with the values of a new file, in file order,
// when nothing exists at the file's path. Throws UserError on failure.
void CreateSettingsFileIfMissing(IniFile& file);

// Reads every field; a missing or invalid value gives its default.
TSettings ReadSettings(const IniFile& file);

// Writes every field in file order, each write going to the file at once.
// Throws UserError "Unable to write to <path>" at the first failure.
void WriteSettings(IniFile& file, const TSettings& settings);
