/*
 * Maps TSettings to the Comport, HTTP, HttpRefresh and General sections of the settings file and
 * back. One set of default constants serves both for a key missing when reading and for the values
 * of a new file. A new file gets NewFileSettings' values written key by key, in the order
 * ReadSettings reads them.
 */
#include "app/main/settings/Settings.h"

#include "app/files/FileIo.h"
#include "app/files/IniFile.h"

namespace {

constexpr const char* kComport = "Comport";
constexpr const char* kHttp = "HTTP";
constexpr const char* kHttpRefresh = "HttpRefresh";
constexpr const char* kGeneral = "General";

// Defaults when reading, and the values of a new file.
constexpr std::int32_t kDefaultPort = 1;
constexpr bool kDefaultHttpEnabled = false;
constexpr bool kDefaultHttpRefreshEnabled = true;
constexpr std::int32_t kDefaultHttpRefreshTime = 5;
constexpr const char* kDefaultPrefixNumber = "18866";

// Starts from the value-initialised record, so the six General booleans not set here are written
// as false.
TSettings NewFileSettings() {
    TSettings s;
    s.Port = kDefaultPort;
    s.HttpEnabled = kDefaultHttpEnabled;
    s.HttpRefreshEnabled = kDefaultHttpRefreshEnabled;
    s.HttpRefreshTime = kDefaultHttpRefreshTime;
    s.PrefixNumber = kDefaultPrefixNumber;
    return s;
}

}  // namespace

void CreateSettingsFileIfMissing(IniFile& file) {
    // Only the path's existence is checked: a file already there, even an empty one, is left as it
    // is and read with the defaults.
    if (PathExists(file.Path())) return;
    WriteSettings(file, NewFileSettings());
}

TSettings ReadSettings(const IniFile& file) {
    TSettings s;
    s.Port = file.ReadInteger(kComport, "Port", kDefaultPort);
    s.HttpEnabled = file.ReadBool(kHttp, "Enabled", kDefaultHttpEnabled);
    s.HttpRefreshEnabled = file.ReadBool(kHttpRefresh, "Enabled", kDefaultHttpRefreshEnabled);
    s.HttpRefreshTime = file.ReadInteger(kHttpRefresh, "Time", kDefaultHttpRefreshTime);
    s.AllowCloseX = file.ReadBool(kGeneral, "AllowCloseX", false);
    s.Popup = file.ReadBool(kGeneral, "Popup", false);
    s.SwitchPar = file.ReadBool(kGeneral, "SwitchPar", false);
    s.Prefix = file.ReadBool(kGeneral, "Prefix", false);
    s.PrefixNumber = file.ReadString(kGeneral, "PrefixNumber", kDefaultPrefixNumber);
    s.PrefixBracket = file.ReadBool(kGeneral, "PrefixBracket", false);
    s.MuteSound = file.ReadBool(kGeneral, "MuteSound", false);
    return s;
}

void WriteSettings(IniFile& file, const TSettings& s) {
    file.WriteInteger(kComport, "Port", s.Port);
    file.WriteBool(kHttp, "Enabled", s.HttpEnabled);
    file.WriteBool(kHttpRefresh, "Enabled", s.HttpRefreshEnabled);
    file.WriteInteger(kHttpRefresh, "Time", s.HttpRefreshTime);
    file.WriteBool(kGeneral, "AllowCloseX", s.AllowCloseX);
    file.WriteBool(kGeneral, "Popup", s.Popup);
    file.WriteBool(kGeneral, "SwitchPar", s.SwitchPar);
    file.WriteBool(kGeneral, "Prefix", s.Prefix);
    file.WriteString(kGeneral, "PrefixNumber", s.PrefixNumber);
    file.WriteBool(kGeneral, "PrefixBracket", s.PrefixBracket);
    file.WriteBool(kGeneral, "MuteSound", s.MuteSound);
}
