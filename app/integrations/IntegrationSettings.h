#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The switches of the additions (desktop notifications, the network's name
// for unknown callers, the calls the unit kept, MQTT publishing). They live
// in their own file, integrations.ini in the program folder: "[section]"
// lines and "key=value" lines as in callerid.ini, Windows-1252 text, a
// UTF-8 byte-order mark at the start skipped. A missing file or key gives
// the default below; nothing is written until the user changes a setting.
//
// After a switch or a number, a ';' at the start of the value or after a
// blank begins a comment ("Enabled=1   ; notifications"). Text values (host,
// topic prefix, user name, password) are taken whole, so a password may
// hold "; " or " ;". A value that cannot be used gives the default, and the
// reading names it in a sentence; a topic prefix the broker cannot use is
// kept as written (so it can be seen and mended) and keeps MQTT off.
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
    // [MQTT] Commands: hang up, dial, block the last caller and switch call
    // blocking from Home Assistant. Off unless asked for: anyone who may
    // publish to the broker could then dial.
    bool MqttCommands = false;
    // [Numbers] Country: an ISO 3166 region (GB, DE) whose telephone numbers
    // are compared in any written form; empty: byte-exact look-ups only. An
    // unknown region is reported and read as empty.
    std::string NumbersCountry;
    // [Contacts]: a .vcf file or a folder of them, and a CardDAV address
    // book (the collection's URL) with its account, looked at every
    // CardDavMinutes (1 to 1440). Empty texts: not used.
    std::string ContactsVCardFile;
    std::string CardDavUrl;
    std::string CardDavUser;
    std::string CardDavPassword;  // never logged or shown
    std::int32_t CardDavMinutes = 15;
    // [Server]: the caller-ID line server for other programs' clients. The
    // LINE field of its call lines; how many of calls.log's newest calls a
    // client is sent when it connects (0 to 100000); the comma-separated
    // address ranges (CIDR, IPv4 and IPv6) whose clients are served, empty:
    // loopback and the machine's own subnets. An entry of AllowFrom that is
    // not a range is kept as written, reported, and lets nobody in.
    bool ServerEnabled = false;
    std::int32_t ServerPort = 3333;  // 1..65535
    std::string ServerLineId = "-";
    std::int32_t ServerLogCalls = 1000;
    std::string ServerAllowFrom;
    // [Blocking]: refusing listed callers (the lists decide; empty lists
    // refuse nothing), and whether calls whose number is withheld or
    // unavailable are refused as well.
    bool BlockingEnabled = true;
    bool BlockingWithheld = false;
    bool BlockingUnavailable = false;

    bool operator==(const IntegrationSettings&) const = default;
};

// What integrations.ini holds: the settings, and one sentence for each value
// that cannot be used, naming its key, e.g.
//   integrations.ini: [MQTT] Port=-5 is not a port (1 to 65535); 1883 is used.
// A sentence never holds a user name or password.
struct IntegrationsReading {
    IntegrationSettings settings;
    std::vector<std::string> problems;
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
    MqttCommands,
    NumbersCountry,
    ContactsVCardFile,
    CardDavUrl,
    CardDavUser,
    CardDavPassword,
    CardDavMinutes,
    ServerEnabled,
    ServerPort,
    ServerLineId,
    ServerLogCalls,
    ServerAllowFrom,
    BlockingEnabled,
    BlockingWithheld,
    BlockingUnavailable,
};

// Every field from the text of the file.
IntegrationsReading ReadIntegrationSettings(std::string_view text);

// integrations.ini on disk. Reads look at the file as it is now (a file that
// is missing or cannot be read gives the defaults); each write goes to the
// file at once, crash-safe like every save of the program (the old file or
// the new one, never a part). A write rewrites the key's line and keeps the
// comment after a switch or number. While the file holds a password (MQTT's
// or CardDAV's) it is
// readable and writable by its owner alone (mode 0600), and it never has
// another mode for a moment: the new file is created with that mode before
// any byte is written and then renamed over the old one. Without a password
// an existing file keeps its mode (so a file that once held one stays
// private) and a new file gets 0666 less the umask.
// A failed write throws UserError "Unable to write to <path>".
class IntegrationsFile {
public:
    explicit IntegrationsFile(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    IntegrationsReading ReadWithProblems() const;
    IntegrationSettings Read() const { return ReadWithProblems().settings; }

    // Writes the one key `key` with its value in `settings`.
    void Write(IntegrationKey key, const IntegrationSettings& settings);
    // Writes every key, in file order, in one save.
    void WriteAll(const IntegrationSettings& settings);

private:
    // The file's text as it is now, without a byte-order mark, which is put
    // back in front by Save.
    std::string CurrentText(bool& byteOrderMark) const;
    void Save(const std::string& text, bool byteOrderMark);

    std::string path_;
};
