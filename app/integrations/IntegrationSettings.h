#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "app/main/settings/IniFile.h"

// The switches of the additions (desktop notifications, the network's name
// for unknown callers, the calls the unit kept, MQTT publishing). They live
// in their own file, integrations.ini in the program folder, with the same
// format as callerid.ini. A missing file, key or invalid value gives the
// default below; nothing is written until the user changes a setting.
struct IntegrationSettings {
    bool NotifyEnabled = false;   // [Notify] Enabled
    bool NetworkName = false;     // [Names] NetworkName
    bool FetchAtStart = false;    // [UnitStore] FetchAtStart
    bool MqttEnabled = false;     // [MQTT] Enabled
    std::string MqttHost = "localhost";
    std::int32_t MqttPort = 1883;  // 1..65535
    std::string MqttTopicPrefix = "brisa-ringlore";
    std::string MqttUsername;
    std::string MqttPassword;     // never logged or shown
    bool MqttDiscovery = true;    // Home Assistant discovery messages

    bool operator==(const IntegrationSettings&) const = default;
};

// The name of the file in the program folder.
inline constexpr const char* kIntegrationsFileName = "integrations.ini";

// One setting, for writing a single key.
enum class IntegrationKey {
    NotifyEnabled,
    NetworkName,
    FetchAtStart,
    MqttEnabled,
    MqttHost,
    MqttPort,
    MqttTopicPrefix,
    MqttUsername,
    MqttPassword,
    MqttDiscovery,
};

// Every field from the file; reading never writes.
IntegrationSettings ReadIntegrationSettings(const IniFile& file);

// integrations.ini on disk. Reads look at the file as it is now; each write
// goes to the file at once, crash-safe like every save of the program (the
// old file or the new one, never a part). While the file holds a password
// it is readable and writable by its owner alone (mode 0600), and it never
// has another mode for a moment: the new file is created with that mode
// before any byte is written and then renamed over the old one. Without a
// password an existing file keeps its mode (so a file that once held one
// stays private) and a new file gets 0666 less the umask.
// A failed write throws UserError "Unable to write to <path>".
class IntegrationsFile {
public:
    explicit IntegrationsFile(std::string path) : ini_(std::move(path)) {}

    const std::string& Path() const { return ini_.Path(); }

    IntegrationSettings Read() const { return ReadIntegrationSettings(ini_); }

    // Writes the one key `key` with its value in `settings`.
    void Write(IntegrationKey key, const IntegrationSettings& settings);
    // Writes every key, in file order, in one save.
    void WriteAll(const IntegrationSettings& settings);

private:
    void Save(const std::string& text);

    IniFile ini_;
};
