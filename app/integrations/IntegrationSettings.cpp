#include "app/integrations/IntegrationSettings.h"

#include <array>
#include <system_error>

#include "app/files/FileIo.h"
#include "app/main/settings/IniText.h"
#include "app/files/UserError.h"

namespace {

struct KeyPlace {
    IntegrationKey key;
    const char* section;
    const char* name;
};

// File order: the order in which WriteAll writes a new file.
constexpr std::array<KeyPlace, 10> kPlaces = {{
    {IntegrationKey::NotifyEnabled, "Notify", "Enabled"},
    {IntegrationKey::NetworkName, "Names", "NetworkName"},
    {IntegrationKey::FetchAtStart, "UnitStore", "FetchAtStart"},
    {IntegrationKey::MqttEnabled, "MQTT", "Enabled"},
    {IntegrationKey::MqttHost, "MQTT", "Host"},
    {IntegrationKey::MqttPort, "MQTT", "Port"},
    {IntegrationKey::MqttTopicPrefix, "MQTT", "TopicPrefix"},
    {IntegrationKey::MqttUsername, "MQTT", "Username"},
    {IntegrationKey::MqttPassword, "MQTT", "Password"},
    {IntegrationKey::MqttDiscovery, "MQTT", "Discovery"},
}};

const KeyPlace& PlaceOf(IntegrationKey key) {
    for (const KeyPlace& place : kPlaces) {
        if (place.key == key) return place;
    }
    return kPlaces[0];
}

std::string Bool(bool value) { return value ? "1" : "0"; }

std::string ValueOf(IntegrationKey key, const IntegrationSettings& s) {
    switch (key) {
    case IntegrationKey::NotifyEnabled: return Bool(s.NotifyEnabled);
    case IntegrationKey::NetworkName: return Bool(s.NetworkName);
    case IntegrationKey::FetchAtStart: return Bool(s.FetchAtStart);
    case IntegrationKey::MqttEnabled: return Bool(s.MqttEnabled);
    case IntegrationKey::MqttHost: return s.MqttHost;
    case IntegrationKey::MqttPort: return std::to_string(s.MqttPort);
    case IntegrationKey::MqttTopicPrefix: return s.MqttTopicPrefix;
    case IntegrationKey::MqttUsername: return s.MqttUsername;
    case IntegrationKey::MqttPassword: return s.MqttPassword;
    case IntegrationKey::MqttDiscovery: return Bool(s.MqttDiscovery);
    }
    return {};
}

bool HoldsPassword(std::string_view text) {
    const auto& place = PlaceOf(IntegrationKey::MqttPassword);
    const auto value = FindIniValue(text, place.section, place.name);
    return value && !value->empty();
}

}  // namespace

IntegrationSettings ReadIntegrationSettings(const IniFile& file) {
    const IntegrationSettings defaults;
    IntegrationSettings s;
    s.NotifyEnabled = file.ReadBool("Notify", "Enabled", defaults.NotifyEnabled);
    s.NetworkName = file.ReadBool("Names", "NetworkName", defaults.NetworkName);
    s.FetchAtStart = file.ReadBool("UnitStore", "FetchAtStart", defaults.FetchAtStart);
    s.MqttEnabled = file.ReadBool("MQTT", "Enabled", defaults.MqttEnabled);
    s.MqttHost = file.ReadString("MQTT", "Host", defaults.MqttHost);
    s.MqttPort = file.ReadInteger("MQTT", "Port", defaults.MqttPort);
    if (s.MqttPort < 1 || s.MqttPort > 65535) s.MqttPort = defaults.MqttPort;
    s.MqttTopicPrefix = file.ReadString("MQTT", "TopicPrefix", defaults.MqttTopicPrefix);
    s.MqttUsername = file.ReadString("MQTT", "Username", defaults.MqttUsername);
    s.MqttPassword = file.ReadString("MQTT", "Password", defaults.MqttPassword);
    s.MqttDiscovery = file.ReadBool("MQTT", "Discovery", defaults.MqttDiscovery);
    return s;
}

void IntegrationsFile::Write(IntegrationKey key, const IntegrationSettings& settings) {
    try {
        // A file that exists but cannot be read is not replaced: writing one
        // key would throw away every other line of it.
        const std::string old = PathExists(Path()) ? ReadFileBytes(Path()) : std::string();
        const KeyPlace& place = PlaceOf(key);
        Save(SetIniValue(old, place.section, place.name, ValueOf(key, settings)));
    } catch (const std::system_error&) {
        throw UserError("Unable to write to " + Path());
    }
}

void IntegrationsFile::WriteAll(const IntegrationSettings& settings) {
    try {
        std::string text = PathExists(Path()) ? ReadFileBytes(Path()) : std::string();
        for (const KeyPlace& place : kPlaces) {
            text = SetIniValue(text, place.section, place.name, ValueOf(place.key, settings));
        }
        Save(text);
    } catch (const std::system_error&) {
        throw UserError("Unable to write to " + Path());
    }
}

void IntegrationsFile::Save(const std::string& text) {
    WriteFileAtomically(Path(), text, HoldsPassword(text) ? FileAccess::OwnerOnly : FileAccess::Usual);
}
