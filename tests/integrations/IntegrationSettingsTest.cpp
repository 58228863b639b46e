/*
 * Tests reading and writing integrations.ini. ReadIntegrationSettings turns text into settings
 * plus a list of problem sentences; IntegrationsFile reads that from disk and writes either one
 * key in place or every key at once. The cases cover defaults, names matched without case, which
 * values may carry a trailing comment, range checks that fall back to a default, edits that keep
 * unknown lines, comments and a byte-order mark, and file modes: a file holding a password becomes
 * 0600 and stays so. ModeOf and CurrentUmask give the modes the checks expect.
 */
#include "app/integrations/IntegrationSettings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "app/files/FileIo.h"
#include "app/files/UserError.h"
#include "app/integrations/mqtt/TopicPrefix.h"
#include "tests/support/Files.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

// Masks off the file-type bits, leaving permissions and the setuid, setgid and sticky bits: a
// regular file with st_mode 0100600 gives 0600. A failed stat is reported and, st being zeroed,
// gives 0.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// The umask can only be read by setting it, so it is set to 0 and put back at once. With a umask
// of 022 the usual new-file mode 0666 & ~022 is 0644.
mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

TEST(IntegrationSettings, AMissingFileGivesEveryDefaultAndReadingWritesNothing) {
    TempFolder dir;
    IntegrationsFile file(dir.File(kIntegrationsFileName));
    const IntegrationSettings s = file.Read();
    EXPECT_FALSE(s.NotifyEnabled);
    EXPECT_FALSE(s.NetworkName);
    EXPECT_FALSE(s.FetchAtStart);
    EXPECT_FALSE(s.MqttEnabled);
    EXPECT_EQ(s.MqttHost, "localhost");
    EXPECT_EQ(s.MqttPort, 1883);
    EXPECT_EQ(s.MqttTopicPrefix, "brisa-ringlore");
    EXPECT_EQ(s.MqttUsername, "");
    EXPECT_EQ(s.MqttPassword, "");
    EXPECT_TRUE(s.MqttDiscovery);
    EXPECT_FALSE(s.MqttCommands);
    // Reading a missing file returns defaults without creating the file.
    EXPECT_FALSE(PathExists(file.Path()));
}

TEST(IntegrationSettings, SectionsAndKeysMatchWithoutCaseAndBadValuesGiveDefaults) {
    TempFolder dir;
    IntegrationsFile file(dir.File(kIntegrationsFileName));
    // NetworkName=2 and enabled=0x1 both read as on while FetchAtStart=yes stays off, the host
    // loses its surrounding blanks, and Port=70000 falls back to 1883.
    const std::string text =
        "[notify]\r\nENABLED=1\r\n[NAMES]\r\nnetworkname=2\r\n[UnitStore]\r\nFetchAtStart=yes\r\n"
        "[mqtt]\r\nenabled=0x1\r\nhost= broker.lan \r\nPORT=70000\r\nDiscovery=0\r\npassword=s3cret\r\n";
    WriteFile(file.Path(), text);
    const IntegrationSettings s = file.Read();
    EXPECT_TRUE(s.NotifyEnabled);
    EXPECT_TRUE(s.NetworkName);
    EXPECT_FALSE(s.FetchAtStart);
    EXPECT_TRUE(s.MqttEnabled);
    EXPECT_EQ(s.MqttHost, "broker.lan");
    EXPECT_EQ(s.MqttPort, 1883);  // outside 1..65535
    EXPECT_FALSE(s.MqttDiscovery);
    EXPECT_EQ(s.MqttPassword, "s3cret");
    // Reading a file that holds a password touches neither its bytes nor its mode.
    EXPECT_EQ(ReadFile(file.Path()), text);
    EXPECT_EQ(ModeOf(file.Path()), 0666 & ~CurrentUmask());
}

// "integrations.ini: [S] K=V" followed by `why`.
std::string Problem(const char* key, const std::string& value, const std::string& why) {
    // Problem("[MQTT] Port", "0", " is not ...") gives "integrations.ini: [MQTT] Port=0 is not
    // ..."; the value is echoed as written, so an empty one gives "Port= is not".
    return std::string("integrations.ini: ") + key + "=" + value + why;
}

std::string PortProblem(const std::string& value) {
    return Problem("[MQTT] Port", value, " is not a port (1 to 65535); 1883 is used.");
}

TEST(IntegrationSettings, CommentsFollowSwitchesAndNumbersButTextIsTakenWhole) {
    const struct {
        const char* text;
        IntegrationSettings expected;
        std::vector<std::string> problems;
    } cases[] = {
        // The file as the README shows it.
        {"[Notify]\r\nEnabled=1            ; a desktop notification at each incoming call\r\n"
         "[Names]\r\nNetworkName=1\t;after a TAB\r\n[MQTT]\r\nEnabled=1 ;on\r\nPort=8883   ; TLS\r\n"
         "Discovery=0          ; Home Assistant discovery messages\r\n",
         [] {
             // Each expectation starts from a default IntegrationSettings, so any field not set
             // here must come out at its default; an empty {} expects defaults throughout.
             IntegrationSettings s;
             s.NotifyEnabled = s.NetworkName = s.MqttEnabled = true;
             s.MqttPort = 8883;
             s.MqttDiscovery = false;
             return s;
         }(),
         {}},
        // A ';' inside a value without a blank before it is part of the value;
        // a value that is all comment is empty.
        {"[Notify]\r\nEnabled=1;on\r\n[UnitStore]\r\nFetchAtStart=;off\r\n",
         {},
         {Problem("[Notify] Enabled", "1;on", " is not a switch (0 or 1); 0 is used."),
          Problem("[UnitStore] FetchAtStart", "", " is not a switch (0 or 1); 0 is used.")}},
        // Text values keep every ';' and blank between their first and last
        // character: a password, a user name, a topic prefix.
        {"[MQTT]\r\nPassword=pass ; word\r\nUsername=a ;b\r\nTopicPrefix=home/phone;1\r\n",
         [] {
             // The whole text after '=' is kept, ';' and inner blanks included: "pass ; word", "a
             // ;b", "home/phone;1".
             IntegrationSettings s;
             s.MqttPassword = "pass ; word";
             s.MqttUsername = "a ;b";
             s.MqttTopicPrefix = "home/phone;1";
             return s;
         }(),
         {}},
        // ...so a comment after a host name makes a name no broker has.
        {"[MQTT]\r\nHost=broker.lan ; the broker\r\n",
         [] {
             // The host keeps its comment as part of the name and is then named as a problem for
             // its blank.
             IntegrationSettings s;
             s.MqttHost = "broker.lan ; the broker";
             return s;
         }(),
         {Problem("[MQTT] Host", "broker.lan ; the broker",
                  " is not a host name: it holds a blank (a text value has no comment); MQTT cannot connect.")}},
        // A byte-order mark before the first section hides nothing.
        {"\xEF\xBB\xBF[Notify]\r\nEnabled=1\r\n[MQTT]\r\nEnabled=1\r\n",
         [] {
             // Both sections are found, so the mark does not hide the first section header.
             IntegrationSettings s;
             s.NotifyEnabled = s.MqttEnabled = true;
             return s;
         }(),
         {}},
        // A switch that is not a number keeps its default, and says which.
        {"[MQTT]\r\nEnabled=yes\r\nDiscovery=off\r\n",
         {},
         {Problem("[MQTT] Enabled", "yes", " is not a switch (0 or 1); 0 is used."),
          Problem("[MQTT] Discovery", "off", " is not a switch (0 or 1); 1 is used.")}},
    };
    // Both the settings and the problem list, in order, must match; the Discovery=off sentence
    // shows each key names its own default, 1 where Enabled's is 0.
    for (const auto& c : cases) {
        const IntegrationsReading reading = ReadIntegrationSettings(c.text);
        EXPECT_EQ(reading.settings, c.expected) << c.text;
        EXPECT_EQ(reading.problems, c.problems) << c.text;
    }
}

TEST(IntegrationSettings, APortThatIsNotOneIsReportedWithItsKeyAndTheDefaultIsUsed) {
    // Each bad value is followed by "   ; comment", which is stripped before checking, so the
    // sentence echoes only the value: "18 83" keeps its inner blank, "0x10000" is 65536 and out of
    // range, and the long one is far out of range.
    for (const char* bad : {"-5", "99999999999999", "18 83", "0", "65536", "", "1883x", "0x10000"}) {
        const IntegrationsReading reading =
            ReadIntegrationSettings(std::string("[MQTT]\r\nPort=") + bad + "   ; comment\r\n");
        EXPECT_EQ(reading.settings.MqttPort, 1883) << bad;
        EXPECT_EQ(reading.problems, std::vector<std::string>{PortProblem(bad)}) << bad;
    }
    // Hex and a leading plus are taken: 0x22B3 is 2*4096 + 2*256 + 11*16 + 3 = 8883. Lower-case
    // [mqtt] and port match too.
    for (const auto& [good, port] : {std::pair{"1", 1}, {"65535", 65535}, {"0x22B3", 8883}, {"+1884", 1884}}) {
        const IntegrationsReading reading = ReadIntegrationSettings(std::string("[mqtt]\r\nport=") + good + "\r\n");
        EXPECT_EQ(reading.settings.MqttPort, port) << good;
        EXPECT_TRUE(reading.problems.empty()) << good;
    }
}

TEST(IntegrationSettings, APrefixTheBrokerCannotUseIsKeptAsWrittenAndRefused) {
    // A refused prefix is kept as written and MqttEnabled stays true in the settings; the refusal
    // lives only in the problem sentence, which is this text followed by the reason.
    const std::string refused = "integrations.ini: [MQTT] TopicPrefix cannot be used, so MQTT stays off. ";
    EXPECT_EQ(ReadIntegrationSettings("[MQTT]\r\nTopicPrefix=line\t1\r\n").problems,
              std::vector<std::string>{refused +
                                       "The topic prefix cannot hold a TAB (character 9): MQTT topics cannot hold "
                                       "control characters."});
    // The reason comes from mqtt::PrefixProblem itself, so the test checks that the reader appends
    // it unchanged; the ASSERT first proves each value is one that function refuses.
    for (const std::string bad : {"", "home/+", "home/#", "line\x81", "/phone", "phone/", "a\x9D"}) {
        const auto why = mqtt::PrefixProblem(bad);
        ASSERT_TRUE(why) << bad;
        const IntegrationsReading reading =
            ReadIntegrationSettings("[MQTT]\r\nEnabled=1\r\nTopicPrefix=" + bad + "\r\n");
        EXPECT_EQ(reading.settings.MqttTopicPrefix, bad);
        EXPECT_TRUE(reading.settings.MqttEnabled);
        EXPECT_EQ(reading.problems, std::vector<std::string>{refused + *why}) << bad;
    }
}

TEST(IntegrationSettings, AWriteKeepsTheCommentAndTheByteOrderMark) {
    TempFolder dir;
    IntegrationsFile file(dir.File(kIntegrationsFileName));
    // "Port=1883;x" has no blank before ';', so ";x" is part of the value; once 8883 is written in
    // its place the line is just "Port=8883". "Enabled=0     ; notifications" keeps its blanks and
    // comment after the new value.
    WriteFile(file.Path(), "\xEF\xBB\xBF[Notify]\r\nEnabled=0     ; notifications\r\n[MQTT]\r\nPort=1883;x\r\n");
    IntegrationSettings s = file.Read();
    s.NotifyEnabled = true;
    s.MqttPort = 8883;
    file.Write(IntegrationKey::NotifyEnabled, s);
    file.Write(IntegrationKey::MqttPort, s);
    EXPECT_EQ(ReadFile(file.Path()),
              "\xEF\xBB\xBF[Notify]\r\nEnabled=1     ; notifications\r\n[MQTT]\r\nPort=8883\r\n");
    // The rewritten file reads back as the settings in memory, with the earlier bad port no longer
    // a problem.
    const IntegrationsReading reading = file.ReadWithProblems();
    EXPECT_EQ(reading.settings, s);
    EXPECT_TRUE(reading.problems.empty());
}

TEST(IntegrationSettings, OneKeyIsWrittenInPlaceWithUnknownLinesKept) {
    TempFolder dir;
    IntegrationsFile file(dir.File(kIntegrationsFileName));
    // The key "host" is matched and keeps its lower case; Port, absent, is added after the
    // section's last key line and before its blank line; [Notify], absent, is appended at the end
    // of the file. Qos=2 and [Other] are kept.
    WriteFile(file.Path(), "; mine\r\n[MQTT]\r\nhost=old\r\nQos=2\r\n\r\n[Other]\r\nx=1\r\n");
    IntegrationSettings s = file.Read();
    s.MqttHost = "broker";
    s.MqttPort = 8883;
    s.NotifyEnabled = true;
    file.Write(IntegrationKey::MqttHost, s);
    file.Write(IntegrationKey::MqttPort, s);
    file.Write(IntegrationKey::NotifyEnabled, s);
    EXPECT_EQ(ReadFile(file.Path()),
              "; mine\r\n[MQTT]\r\nhost=broker\r\nQos=2\r\nPort=8883\r\n\r\n[Other]\r\nx=1\r\n"
              "[Notify]\r\nEnabled=1\r\n");
    EXPECT_EQ(file.Read(), s);
}

TEST(IntegrationSettings, EveryFieldSurvivesARoundTrip) {
    TempFolder dir;
    IntegrationsFile file(dir.File(kIntegrationsFileName));
    IntegrationSettings s;
    // WriteAll writes every section in a fixed order, including keys left at their defaults such
    // as Unavailable=0.
    s.NotifyEnabled = s.NetworkName = s.FetchAtStart = s.MqttEnabled = true;
    s.MqttDiscovery = false;
    s.MqttCommands = true;
    s.MqttHost = "10.0.0.5";
    s.MqttPort = 65535;
    s.MqttTopicPrefix = "house/phone";
    s.MqttUsername = "ringlore";
    s.MqttPassword = "p=w;rd\xE9";  // "=" and ";" are value text; \xE9 is Windows-1252
    s.NumbersCountry = "gb";
    s.ContactsVCardFile = "/home/ann/My Contacts/all.vcf";
    s.CardDavUrl = "https://dav.example.org/ann/book/";
    s.CardDavUser = "ann";
    s.CardDavPassword = "s3cret ; too";
    s.CardDavMinutes = 1440;
    s.ServerEnabled = true;
    // Port=1 and LogCalls=0 are the low ends of their ranges and must survive the round trip.
    s.ServerPort = 1;
    s.ServerLineId = "Home line\xE9";
    s.ServerLogCalls = 0;
    s.ServerAllowFrom = "192.168.1.0/24, fd00::/8";
    s.BlockingEnabled = false;
    s.BlockingWithheld = true;
    file.WriteAll(s);
    EXPECT_EQ(file.Read(), s);
    EXPECT_EQ(ReadFile(file.Path()),
              "[Notify]\r\nEnabled=1\r\n[Names]\r\nNetworkName=1\r\n[UnitStore]\r\nFetchAtStart=1\r\n"
              "[MQTT]\r\nEnabled=1\r\nHost=10.0.0.5\r\nPort=65535\r\nTopicPrefix=house/phone\r\n"
              "Username=ringlore\r\nPassword=p=w;rd\xE9\r\nDiscovery=0\r\nCommands=1\r\n"
              "[Numbers]\r\nCountry=gb\r\n[Contacts]\r\nVCardFile=/home/ann/My Contacts/all.vcf\r\n"
              "CardDavUrl=https://dav.example.org/ann/book/\r\nCardDavUser=ann\r\nCardDavPassword=s3cret ; too\r\n"
              "CardDavMinutes=1440\r\n[Server]\r\nEnabled=1\r\nPort=1\r\nLineId=Home line\xE9\r\nLogCalls=0\r\n"
              "AllowFrom=192.168.1.0/24, fd00::/8\r\n[Blocking]\r\nEnabled=0\r\nWithheld=1\r\nUnavailable=0\r\n");
}

TEST(IntegrationSettings, AFileWithAPasswordIsTheOwnersAlone) {
    TempFolder dir;
    IntegrationsFile file(dir.File(kIntegrationsFileName));
    IntegrationSettings s;

    // Without a password a new file gets the usual mode.
    s.MqttEnabled = true;
    file.Write(IntegrationKey::MqttEnabled, s);
    EXPECT_EQ(ModeOf(file.Path()), 0666 & ~CurrentUmask());

    s.MqttPassword = "hunter2";
    file.Write(IntegrationKey::MqttPassword, s);
    // Writing the password sets 0600 whatever the umask.
    EXPECT_EQ(ModeOf(file.Path()), 0600u);

    // Any later write keeps it private while the password is there.
    ASSERT_EQ(::chmod(file.Path().c_str(), 0644), 0);
    // The hand-set 0644 is undone by a write of an unrelated key.
    s.NotifyEnabled = true;
    file.Write(IntegrationKey::NotifyEnabled, s);
    EXPECT_EQ(ModeOf(file.Path()), 0600u);

    // Clearing the password never loosens the mode by itself.
    s.MqttPassword.clear();
    file.Write(IntegrationKey::MqttPassword, s);
    EXPECT_EQ(ModeOf(file.Path()), 0600u);
    EXPECT_EQ(file.Read(), s);
}

TEST(IntegrationSettings, APrivateSaveFollowsALinkAndLeavesNoTemporaryFile) {
    TempFolder dir;
    const std::string real = dir.Write("real.ini", "[MQTT]\r\nHost=h\r\n");
    const std::string link = dir.File(kIntegrationsFileName);
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    IntegrationsFile file(link);
    IntegrationSettings s = file.Read();
    s.MqttPassword = "pw";
    // The private write must go through the link: the link stays a link, the target gains the new
    // line and 0600, and no temporary file is left beside the target.
    file.Write(IntegrationKey::MqttPassword, s);
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(real), "[MQTT]\r\nHost=h\r\nPassword=pw\r\n");
    EXPECT_EQ(ModeOf(real), 0600u);
    EXPECT_TRUE(RemoveStrayTemporaryFiles(real).empty());
}

TEST(IntegrationSettings, AWriteThatFailsNamesTheFileAndNotThePassword) {
    TempFolder dir;
    // A folder where the file should be: it can be neither read nor replaced,
    // even by root.
    const std::string path = dir.File(kIntegrationsFileName);
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    IntegrationsFile file(path);
    IntegrationSettings s;
    s.MqttPassword = "hunter2";
    try {
        file.Write(IntegrationKey::MqttPassword, s);
        FAIL() << "no error";
    } catch (const UserError& error) {
        // The message names only the path; the password is nowhere in it.
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + path);
    }
    // Reading the folder gives defaults rather than throwing.
    EXPECT_EQ(file.Read(), IntegrationSettings());
}

// The country and the CardDAV minutes: what can be used is taken (a comment
// after it allowed), anything else is named and counts as the default.
TEST(IntegrationSettings, CountryAndMinutesProblems) {
    // An empty problem means none and becomes an empty list in the loop. Empty and lower-case
    // countries are kept as written; XX and a country name are refused and left empty.
    const struct {
        const char* line;
        const char* country;
        std::int32_t minutes;
        const char* problem;  // empty: none
    } cases[] = {
        {"[Numbers]\r\nCountry=DE   ; Germany", "DE", 15, ""},
        {"[numbers]\r\ncountry=gb", "gb", 15, ""},
        {"[Numbers]\r\nCountry=", "", 15, ""},
        {"[Numbers]\r\nCountry=XX", "", 15,
         "integrations.ini: [Numbers] Country=XX is not a country (a region such as GB or DE); numbers are compared "
         "as written."},
        {"[Numbers]\r\nCountry=United Kingdom", "", 15,
         "integrations.ini: [Numbers] Country=United Kingdom is not a country (a region such as GB or DE); numbers "
         "are compared as written."},
        {"[Contacts]\r\nCardDavMinutes=60 ; an hour", "", 60, ""},
        {"[Contacts]\r\nCardDavMinutes=0", "", 15,
         "integrations.ini: [Contacts] CardDavMinutes=0 is not a number of minutes (1 to 1440); 15 is used."},
        {"[Contacts]\r\nCardDavMinutes=1441", "", 15,
         "integrations.ini: [Contacts] CardDavMinutes=1441 is not a number of minutes (1 to 1440); 15 is used."},
        {"[Contacts]\r\nCardDavMinutes=soon", "", 15,
         "integrations.ini: [Contacts] CardDavMinutes=soon is not a number of minutes (1 to 1440); 15 is used."},
    };
    for (const auto& c : cases) {
        const IntegrationsReading reading = ReadIntegrationSettings(std::string(c.line) + "\r\n");
        EXPECT_EQ(reading.settings.NumbersCountry, c.country) << c.line;
        EXPECT_EQ(reading.settings.CardDavMinutes, c.minutes) << c.line;
        const std::vector<std::string> problems =
            *c.problem == '\0' ? std::vector<std::string>{} : std::vector<std::string>{c.problem};
        EXPECT_EQ(reading.problems, problems) << c.line;
    }
}

// The CardDAV password makes the file private as MQTT's does, and no
// problem sentence ever holds it.
TEST(IntegrationSettings, ACardDavPasswordMakesTheFileTheOwnersAlone) {
    TempFolder dir;
    IntegrationsFile file(dir.File(kIntegrationsFileName));
    IntegrationSettings s;
    s.CardDavUrl = "https://dav.example.org/book/";
    file.Write(IntegrationKey::CardDavUrl, s);
    EXPECT_EQ(ModeOf(file.Path()), 0666 & ~CurrentUmask());
    s.CardDavPassword = "hunter2";
    file.Write(IntegrationKey::CardDavPassword, s);
    EXPECT_EQ(ModeOf(file.Path()), 0600u);
    EXPECT_EQ(file.Read(), s);
    EXPECT_EQ(ReadFile(file.Path()), "[Contacts]\r\nCardDavUrl=https://dav.example.org/book/\r\nCardDavPassword=hunter2\r\n");

    // CardDavMinutes=x and Country=ZZ each give a problem in the same file that holds the
    // password, yet no sentence may quote it.
    WriteFile(file.Path(), "[Contacts]\r\nCardDavPassword=hunter2\r\nCardDavMinutes=x\r\n[Numbers]\r\nCountry=ZZ\r\n");
    for (const std::string& problem : file.ReadWithProblems().problems)
        EXPECT_EQ(problem.find("hunter2"), std::string::npos) << problem;
}

}  // namespace

// The line server's keys: what can be used is taken, anything else is named
// with the range it must lie in and counts as the default; ranges that
// cannot be read are kept as written and named.
TEST(IntegrationSettings, ServerValuesAndTheirProblems) {
    const struct {
        const char* lines;
        std::int32_t port;
        std::int32_t logCalls;
        const char* allowFrom;
        const char* problem;  // empty: none
    } cases[] = {
        {"Enabled=1\r\nPort=3334 ; mine\r\nLogCalls=0 ; none at connect", 3334, 0, "", ""},
        {"LogCalls=100000\r\nAllowFrom=10.0.0.0/8,::1", 3333, 100000, "10.0.0.0/8,::1", ""},
        {"Port=0", 3333, 1000, "",
         "integrations.ini: [Server] Port=0 is not a port (1 to 65535); 3333 is used."},
        {"Port=65536", 3333, 1000, "",
         "integrations.ini: [Server] Port=65536 is not a port (1 to 65535); 3333 is used."},
        {"LogCalls=-1", 3333, 1000, "",
         "integrations.ini: [Server] LogCalls=-1 is not a number of calls (0 to 100000); 1000 is used."},
        {"LogCalls=100001", 3333, 1000, "",
         "integrations.ini: [Server] LogCalls=100001 is not a number of calls (0 to 100000); 1000 is used."},
        {"LogCalls=all", 3333, 1000, "",
         "integrations.ini: [Server] LogCalls=all is not a number of calls (0 to 100000); 1000 is used."},
        {"AllowFrom=192.168.1.0/33, 10.0.0.0/8, lan", 3333, 1000, "192.168.1.0/33, 10.0.0.0/8, lan",
         "integrations.ini: [Server] AllowFrom=192.168.1.0/33, 10.0.0.0/8, lan holds what is not an address range "
         "(\"192.168.1.0/33\", \"lan\"); it lets no client in."},
    };
    for (const auto& c : cases) {
        const IntegrationsReading reading = ReadIntegrationSettings("[Server]\r\n" + std::string(c.lines) + "\r\n");
        EXPECT_EQ(reading.settings.ServerPort, c.port) << c.lines;
        EXPECT_EQ(reading.settings.ServerLogCalls, c.logCalls) << c.lines;
        EXPECT_EQ(reading.settings.ServerAllowFrom, c.allowFrom) << c.lines;
        const std::vector<std::string> problems =
            *c.problem == '\0' ? std::vector<std::string>{} : std::vector<std::string>{c.problem};
        EXPECT_EQ(reading.problems, problems) << c.lines;
    }
    // An empty text gives every [Server] default.
    const IntegrationSettings defaults = ReadIntegrationSettings("").settings;
    EXPECT_FALSE(defaults.ServerEnabled);
    EXPECT_EQ(defaults.ServerPort, 3333);
    EXPECT_EQ(defaults.ServerLineId, "-");
    EXPECT_EQ(defaults.ServerLogCalls, 1000);
    EXPECT_EQ(defaults.ServerAllowFrom, "");
}

// One [Server] key is written in place, keeping the comment after a number
// and the section's other lines.
TEST(IntegrationSettings, AServerKeyIsWrittenAlone) {
    TempFolder dir;
    IntegrationsFile file(dir.File(kIntegrationsFileName));
    // Only ServerPort is written: the changed LineId in memory stays "Kitchen" on disk, and " ;
    // firewall hole" follows the new number.
    WriteFile(file.Path(), "[Server]\r\nEnabled=0\r\nPort=4000 ; firewall hole\r\nLineId=Kitchen\r\n");
    IntegrationSettings s = file.Read();
    s.ServerPort = 4001;
    s.ServerLineId = "changed but not written";
    file.Write(IntegrationKey::ServerPort, s);
    EXPECT_EQ(ReadFile(file.Path()), "[Server]\r\nEnabled=0\r\nPort=4001 ; firewall hole\r\nLineId=Kitchen\r\n");
}

TEST(IntegrationSettings, BlockingSwitches) {
    struct Case {
        const char* text;
        bool enabled, withheld, unavailable;
    };
    // An empty text leaves blocking on. The last case uses bare LF endings and puts Enabled=0
    // under [Server], which must not switch blocking off.
    const Case cases[] = {
        {"", true, false, false},
        {"[Blocking]\r\nEnabled=0\r\nWithheld=1\r\nUnavailable=1\r\n", false, true, true},
        {"[Server]\nEnabled=0\n[Blocking]\nWithheld=1\n", true, true, false},
    };
    for (const Case& c : cases) {
        const IntegrationSettings s = ReadIntegrationSettings(c.text).settings;
        EXPECT_EQ(s.BlockingEnabled, c.enabled) << c.text;
        EXPECT_EQ(s.BlockingWithheld, c.withheld) << c.text;
        EXPECT_EQ(s.BlockingUnavailable, c.unavailable) << c.text;
    }
}
