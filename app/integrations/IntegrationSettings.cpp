/*
 * Reads and writes the integrations settings file, whose 25 keys are set out in one table of
 * field, section, name and kind. Reading runs a Reader over the text without its byte order mark:
 * each key is looked up, read by its kind and stored, while a bad value leaves its field as it was
 * and adds a problem line; a topic-prefix check comes last. Writing reads the current file, sets
 * one key or all of them in table order, keeps comments after switch and number values, and saves
 * atomically with the mark restored and owner-only access while a password is set.
 */
#include "app/integrations/IntegrationSettings.h"

#include <array>
#include <optional>
#include <system_error>

#include "app/files/FileIo.h"
#include "app/files/UserError.h"
#include "app/integrations/mqtt/TopicPrefix.h"
#include "app/files/IniText.h"
#include "app/lineserver/AddressRanges.h"
#include "app/numbers/NumberForms.h"

namespace {

// The UTF-8 byte order mark: it is cut off before keys are searched, and Save puts it back when
// the file had one.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Longest text value taken from the file, in bytes, as for callerid.ini.
constexpr std::size_t kMaxTextLength = 2047;

// Code and Minutes values, like switches and ports, may have a comment.
enum class Kind { Switch, Port, Text, Code, Minutes, Count };

// One key's place in the file: the settings field it stands for, its section and key names, and
// the kind that decides how its value is checked and whether a comment after it is kept.
struct KeyPlace {
    IntegrationKey key;
    const char* section;
    const char* name;
    Kind kind;
};

// File order: the order in which WriteAll writes a new file.
constexpr std::array<KeyPlace, 25> kPlaces = {{
    {IntegrationKey::NotifyEnabled, "Notify", "Enabled", Kind::Switch},
    {IntegrationKey::NetworkName, "Names", "NetworkName", Kind::Switch},
    {IntegrationKey::FetchAtStart, "UnitStore", "FetchAtStart", Kind::Switch},
    {IntegrationKey::MqttEnabled, "MQTT", "Enabled", Kind::Switch},
    {IntegrationKey::MqttHost, "MQTT", "Host", Kind::Text},
    {IntegrationKey::MqttPort, "MQTT", "Port", Kind::Port},
    {IntegrationKey::MqttTopicPrefix, "MQTT", "TopicPrefix", Kind::Text},
    {IntegrationKey::MqttUsername, "MQTT", "Username", Kind::Text},
    {IntegrationKey::MqttPassword, "MQTT", "Password", Kind::Text},
    {IntegrationKey::MqttDiscovery, "MQTT", "Discovery", Kind::Switch},
    {IntegrationKey::MqttCommands, "MQTT", "Commands", Kind::Switch},
    {IntegrationKey::NumbersCountry, "Numbers", "Country", Kind::Code},
    {IntegrationKey::ContactsVCardFile, "Contacts", "VCardFile", Kind::Text},
    {IntegrationKey::CardDavUrl, "Contacts", "CardDavUrl", Kind::Text},
    {IntegrationKey::CardDavUser, "Contacts", "CardDavUser", Kind::Text},
    {IntegrationKey::CardDavPassword, "Contacts", "CardDavPassword", Kind::Text},
    {IntegrationKey::CardDavMinutes, "Contacts", "CardDavMinutes", Kind::Minutes},
    {IntegrationKey::ServerEnabled, "Server", "Enabled", Kind::Switch},
    {IntegrationKey::ServerPort, "Server", "Port", Kind::Port},
    {IntegrationKey::ServerLineId, "Server", "LineId", Kind::Text},
    {IntegrationKey::ServerLogCalls, "Server", "LogCalls", Kind::Count},
    {IntegrationKey::ServerAllowFrom, "Server", "AllowFrom", Kind::Text},
    {IntegrationKey::BlockingEnabled, "Blocking", "Enabled", Kind::Switch},
    {IntegrationKey::BlockingWithheld, "Blocking", "Withheld", Kind::Switch},
    {IntegrationKey::BlockingUnavailable, "Blocking", "Unavailable", Kind::Switch},
}};

// The longest wait between two looks at the CardDAV book: a day.
constexpr std::int32_t kMaxCardDavMinutes = 1440;
// The most calls a line-server client is sent at connect; the server keeps
// that many in memory.
constexpr std::int32_t kMaxServerLogCalls = 100000;

// A linear search of kPlaces; a key without a row there would get the first row, so every
// IntegrationKey that is read or written needs its own row.
const KeyPlace& PlaceOf(IntegrationKey key) {
    for (const KeyPlace& place : kPlaces) {
        if (place.key == key) return place;
    }
    return kPlaces[0];
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Where the comment of a switch's or number's value begins: the first ';'
// that opens the value or follows a blank; npos when there is none.
std::size_t CommentStart(std::string_view value) {
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A ';' inside a word, as in "a;b", belongs to the value; in ";x" or "1 ;x" it starts the
        // comment.
        if (value[i] == ';' && (i == 0 || IsBlank(value[i - 1]))) return i;
    }
    return std::string_view::npos;
}

// A switch's or number's value without its comment and the blanks before it.
std::string_view WithoutComment(std::string_view value) {
    // "1  ; note" is cut to "1  " and then trimmed to "1"; a value with no comment only loses its
    // trailing blanks.
    value = value.substr(0, CommentStart(value));
    while (!value.empty() && IsBlank(value.back())) value.remove_suffix(1);
    return value;
}

// The comment with the blanks before it, to be kept when the value is
// rewritten; empty when there is none.
std::string_view CommentTail(std::string_view value) {
    const std::size_t start = CommentStart(value);
    if (start == std::string_view::npos) return {};
    // The blanks before the ';' go with the comment, so "1  ; note" gives "  ; note", and
    // rewriting the value to 0 yields "0  ; note".
    std::size_t from = start;
    while (from > 0 && IsBlank(value[from - 1])) --from;
    return value.substr(from);
}

std::string_view WithoutByteOrderMark(std::string_view text) {
    // Only a mark at the very start counts; the same bytes later in the text are left alone.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    return text;
}

// Switches are written as "1" or "0", though reading takes any integer, nonzero as on.
std::string Bool(bool value) { return value ? "1" : "0"; }

// The field's value as the file holds it: switches as 0 or 1, numbers in decimal, texts unchanged;
// the closing empty return is reached only for a key the switch does not name.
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
    case IntegrationKey::MqttCommands: return Bool(s.MqttCommands);
    case IntegrationKey::NumbersCountry: return s.NumbersCountry;
    case IntegrationKey::ContactsVCardFile: return s.ContactsVCardFile;
    case IntegrationKey::CardDavUrl: return s.CardDavUrl;
    case IntegrationKey::CardDavUser: return s.CardDavUser;
    case IntegrationKey::CardDavPassword: return s.CardDavPassword;
    case IntegrationKey::CardDavMinutes: return std::to_string(s.CardDavMinutes);
    case IntegrationKey::ServerEnabled: return Bool(s.ServerEnabled);
    case IntegrationKey::ServerPort: return std::to_string(s.ServerPort);
    case IntegrationKey::ServerLineId: return s.ServerLineId;
    case IntegrationKey::ServerLogCalls: return std::to_string(s.ServerLogCalls);
    case IntegrationKey::ServerAllowFrom: return s.ServerAllowFrom;
    case IntegrationKey::BlockingEnabled: return Bool(s.BlockingEnabled);
    case IntegrationKey::BlockingWithheld: return Bool(s.BlockingWithheld);
    case IntegrationKey::BlockingUnavailable: return Bool(s.BlockingUnavailable);
    }
    return {};
}

// `text` with the key of `place` set to `value`, keeping the comment that
// followed the old value of a switch or number.
std::string WithValue(std::string_view text, const KeyPlace& place, std::string value) {
    // Text values keep no comment: a ';' in them is data, so the old tail is not carried over.
    if (place.kind != Kind::Text) {
        if (const auto old = FindIniValue(text, place.section, place.name)) {
            const std::string_view comment = CommentTail(*old);
            // A comment that began the old value, as ";x", is set off by one space so it still
            // reads as a comment: writing 1 then gives "1 ;x".
            if (!comment.empty() && !IsBlank(comment.front())) value += ' ';
            value += comment;
        }
    }
    return SetIniValue(text, place.section, place.name, value);
}

// True when either password key has a non-empty value in the text about to be saved.
bool HoldsPassword(std::string_view text) {
    for (const IntegrationKey key : {IntegrationKey::MqttPassword, IntegrationKey::CardDavPassword}) {
        const auto& place = PlaceOf(key);
        const auto value = FindIniValue(text, place.section, place.name);
        if (value && !value->empty()) return true;
    }
    return false;
}

// Reads keys out of one text into the fields passed to it: an absent key leaves its field
// untouched, and a value that fails its check leaves it too and adds one line to problems.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(WithoutByteOrderMark(text)) {}

    // Any integer counts, nonzero as on, so "2" and "0x10" both switch on; "yes" is reported and
    // the field keeps its value.
    void Switch(IntegrationKey key, bool& field) {
        const KeyPlace& place = PlaceOf(key);
        const auto value = Value(place);
        if (!value) return;
        if (const auto number = ParseIniInteger(*value)) {
            field = *number != 0;
            return;
        }
        Report(place, *value, " is not a switch (0 or 1); " + Bool(field) + " is used.");
    }

    // Zero, negative numbers, numbers above 65535 and text that is no integer are all reported,
    // naming the port kept.
    void Port(IntegrationKey key, std::int32_t& field) {
        const KeyPlace& place = PlaceOf(key);
        const auto value = Value(place);
        if (!value) return;
        const auto number = ParseIniInteger(*value);
        if (number && *number >= 1 && *number <= 65535) {
            field = *number;
            return;
        }
        Report(place, *value, " is not a port (1 to 65535); " + std::to_string(field) + " is used.");
    }

    // A text value is taken whole, comment and all, and cut to its first kMaxTextLength bytes;
    // nothing is ever reported here.
    void Text(IntegrationKey key, std::string& field) {
        const KeyPlace& place = PlaceOf(key);
        if (const auto value = FindIniValue(text_, place.section, place.name)) {
            field = std::string(value->substr(0, kMaxTextLength));
        }
    }

    // Zero is reported like any value outside 1 to kMaxCardDavMinutes.
    void Minutes(IntegrationKey key, std::int32_t& field) {
        const KeyPlace& place = PlaceOf(key);
        const auto value = Value(place);
        if (!value) return;
        const auto number = ParseIniInteger(*value);
        if (number && *number >= 1 && *number <= kMaxCardDavMinutes) {
            field = *number;
            return;
        }
        Report(place, *value,
               " is not a number of minutes (1 to " + std::to_string(kMaxCardDavMinutes) + "); " +
                   std::to_string(field) + " is used.");
    }

    // Unlike Minutes, zero is accepted here; the upper bound is kMaxServerLogCalls.
    void LogCalls(IntegrationKey key, std::int32_t& field) {
        const KeyPlace& place = PlaceOf(key);
        const auto value = Value(place);
        if (!value) return;
        const auto number = ParseIniInteger(*value);
        if (number && *number >= 0 && *number <= kMaxServerLogCalls) {
            field = *number;
            return;
        }
        Report(place, *value,
               " is not a number of calls (0 to " + std::to_string(kMaxServerLogCalls) + "); " +
                   std::to_string(field) + " is used.");
    }

    // Ranges that cannot be read are kept as written, so they can be seen
    // and mended, and named; they let nobody in.
    void AllowFrom(IntegrationKey key, std::string& field) {
        // The field is set from the file before the check, so ranges that fail to parse still stay
        // in it as written.
        Text(key, field);
        const std::vector<std::string> rejected = AddressRanges::Parse(field).rejected;
        if (rejected.empty()) return;
        std::string names;
        // Builds the quoted list: rejected entries x and y give "x", "y".
        for (const std::string& entry : rejected) names += (names.empty() ? "\"" : ", \"") + entry + "\"";
        Report(PlaceOf(key), field,
               " holds what is not an address range (" + names + "); it lets no client in.");
    }

    // A region the number library does not know counts as none.
    void Country(IntegrationKey key, std::string& field) {
        const KeyPlace& place = PlaceOf(key);
        const auto value = Value(place);
        if (!value) return;
        // An empty value is taken as is; any other must be known to IsKnownCountry, or the field
        // keeps the value it had.
        if (value->empty() || IsKnownCountry(*value)) {
            field = std::string(*value);
            return;
        }
        Report(place, *value, " is not a country (a region such as GB or DE); numbers are compared as written.");
    }

    // A host name holds no blank: one there is most often a comment that a
    // text value does not have.
    void Host(IntegrationKey key, std::string& field) {
        // Text reads the value whole, so "h ;x" keeps its blank and is reported, yet the field
        // still takes that text.
        Text(key, field);
        if (field.find_first_of(" \t") == std::string::npos) return;
        Report(PlaceOf(key), field,
               " is not a host name: it holds a blank (a text value has no comment); MQTT cannot connect.");
    }

    std::vector<std::string> problems;

private:
    // Switches and numbers are read with their comment and the blanks before it cut off, so "8080
    // ; web" reads as 8080.
    std::optional<std::string_view> Value(const KeyPlace& place) const {
        const auto value = FindIniValue(text_, place.section, place.name);
        if (!value) return std::nullopt;
        return WithoutComment(*value);
    }

    // Each problem is one line: the file name, then "[section] name=" with the value as read (for
    // numbers, without its comment), then the reason.
    void Report(const KeyPlace& place, std::string_view value, const std::string& why) {
        problems.push_back(std::string(kIntegrationsFileName) + ": [" + place.section + "] " + place.name + "=" +
                           std::string(value) + why);
    }

    // A view into the caller's text, past any byte order mark; that text must outlive the Reader.
    std::string_view text_;
};

}  // namespace

// Each field starts at the value IntegrationSettings gives it, so an absent or refused key keeps
// it; the calls run in kPlaces order, which is also the order of the problem lines.
IntegrationsReading ReadIntegrationSettings(std::string_view text) {
    IntegrationsReading reading;
    IntegrationSettings& s = reading.settings;
    Reader reader(text);
    reader.Switch(IntegrationKey::NotifyEnabled, s.NotifyEnabled);
    reader.Switch(IntegrationKey::NetworkName, s.NetworkName);
    reader.Switch(IntegrationKey::FetchAtStart, s.FetchAtStart);
    reader.Switch(IntegrationKey::MqttEnabled, s.MqttEnabled);
    reader.Host(IntegrationKey::MqttHost, s.MqttHost);
    reader.Port(IntegrationKey::MqttPort, s.MqttPort);
    reader.Text(IntegrationKey::MqttTopicPrefix, s.MqttTopicPrefix);
    reader.Text(IntegrationKey::MqttUsername, s.MqttUsername);
    reader.Text(IntegrationKey::MqttPassword, s.MqttPassword);
    reader.Switch(IntegrationKey::MqttDiscovery, s.MqttDiscovery);
    reader.Switch(IntegrationKey::MqttCommands, s.MqttCommands);
    reader.Country(IntegrationKey::NumbersCountry, s.NumbersCountry);
    reader.Text(IntegrationKey::ContactsVCardFile, s.ContactsVCardFile);
    reader.Text(IntegrationKey::CardDavUrl, s.CardDavUrl);
    reader.Text(IntegrationKey::CardDavUser, s.CardDavUser);
    reader.Text(IntegrationKey::CardDavPassword, s.CardDavPassword);
    reader.Minutes(IntegrationKey::CardDavMinutes, s.CardDavMinutes);
    reader.Switch(IntegrationKey::ServerEnabled, s.ServerEnabled);
    reader.Port(IntegrationKey::ServerPort, s.ServerPort);
    reader.Text(IntegrationKey::ServerLineId, s.ServerLineId);
    reader.LogCalls(IntegrationKey::ServerLogCalls, s.ServerLogCalls);
    reader.AllowFrom(IntegrationKey::ServerAllowFrom, s.ServerAllowFrom);
    reader.Switch(IntegrationKey::BlockingEnabled, s.BlockingEnabled);
    reader.Switch(IntegrationKey::BlockingWithheld, s.BlockingWithheld);
    reader.Switch(IntegrationKey::BlockingUnavailable, s.BlockingUnavailable);
    reading.problems = std::move(reader.problems);
    // Checked after the reader's problems are taken over, so this line always comes last, with
    // PrefixProblem's text as its reason.
    if (const auto why = mqtt::PrefixProblem(s.MqttTopicPrefix)) {
        reading.problems.push_back(std::string(kIntegrationsFileName) +
                                   ": [MQTT] TopicPrefix cannot be used, so MQTT stays off. " + *why);
    }
    return reading;
}

IntegrationsReading IntegrationsFile::ReadWithProblems() const {
    std::string text;
    // A std::system_error from reading leaves the text empty, so every field keeps its starting
    // value and no problem is reported.
    try {
        text = ReadFileBytes(path_);
    } catch (const std::system_error&) {
        // Missing or unreadable: the defaults.
    }
    return ReadIntegrationSettings(text);
}

std::string IntegrationsFile::CurrentText(bool& byteOrderMark) const {
    // A file that exists but cannot be read is not replaced: writing one
    // key would throw away every other line of it.
    std::string text = PathExists(path_) ? ReadFileBytes(path_) : std::string();
    // markLength is 3 when the text starts with the mark and 0 otherwise; the mark is cut off so
    // keys are searched and set without it.
    const std::size_t markLength = text.size() - WithoutByteOrderMark(text).size();
    byteOrderMark = markLength > 0;
    text.erase(0, markLength);
    return text;
}

// Only the one key's line is rewritten or added; every other line of the file stays. A
// std::system_error from reading or saving becomes a UserError naming the path.
void IntegrationsFile::Write(IntegrationKey key, const IntegrationSettings& settings) {
    try {
        bool byteOrderMark = false;
        const std::string old = CurrentText(byteOrderMark);
        Save(WithValue(old, PlaceOf(key), ValueOf(key, settings)), byteOrderMark);
    } catch (const std::system_error&) {
        throw UserError("Unable to write to " + Path());
    }
}

void IntegrationsFile::WriteAll(const IntegrationSettings& settings) {
    try {
        bool byteOrderMark = false;
        std::string text = CurrentText(byteOrderMark);
        // Each key goes in turn through SetIniValue: an existing file keeps its lines and gains
        // the keys it lacks, while an empty one is built in kPlaces order, each section appended
        // when its first key comes.
        for (const KeyPlace& place : kPlaces) text = WithValue(text, place, ValueOf(place.key, settings));
        Save(text, byteOrderMark);
    } catch (const std::system_error&) {
        throw UserError("Unable to write to " + Path());
    }
}

void IntegrationsFile::Save(const std::string& text, bool byteOrderMark) {
    // The access is chosen anew from the text being saved, so once both passwords are empty the
    // next save uses FileAccess::Usual.
    const FileAccess access = HoldsPassword(text) ? FileAccess::OwnerOnly : FileAccess::Usual;
    WriteFileAtomically(path_, byteOrderMark ? std::string(kByteOrderMark) + text : text, access);
}
