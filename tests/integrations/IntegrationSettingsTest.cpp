#include "app/integrations/IntegrationSettings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "app/files/FileIo.h"
#include "app/files/UserError.h"
#include "tests/support/Files.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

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
    EXPECT_FALSE(PathExists(file.Path()));
}

TEST(IntegrationSettings, SectionsAndKeysMatchWithoutCaseAndBadValuesGiveDefaults) {
    TempFolder dir;
    IntegrationsFile file(dir.File(kIntegrationsFileName));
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

TEST(IntegrationSettings, OneKeyIsWrittenInPlaceWithUnknownLinesKept) {
    TempFolder dir;
    IntegrationsFile file(dir.File(kIntegrationsFileName));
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
    s.NotifyEnabled = s.NetworkName = s.FetchAtStart = s.MqttEnabled = true;
    s.MqttDiscovery = false;
    s.MqttHost = "10.0.0.5";
    s.MqttPort = 65535;
    s.MqttTopicPrefix = "house/phone";
    s.MqttUsername = "ringlore";
    s.MqttPassword = "p=w;rd\xE9";  // "=" and ";" are value text; \xE9 is Windows-1252
    file.WriteAll(s);
    EXPECT_EQ(file.Read(), s);
    EXPECT_EQ(ReadFile(file.Path()),
              "[Notify]\r\nEnabled=1\r\n[Names]\r\nNetworkName=1\r\n[UnitStore]\r\nFetchAtStart=1\r\n"
              "[MQTT]\r\nEnabled=1\r\nHost=10.0.0.5\r\nPort=65535\r\nTopicPrefix=house/phone\r\n"
              "Username=ringlore\r\nPassword=p=w;rd\xE9\r\nDiscovery=0\r\n");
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
    EXPECT_EQ(ModeOf(file.Path()), 0600u);

    // Any later write keeps it private while the password is there.
    ASSERT_EQ(::chmod(file.Path().c_str(), 0644), 0);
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
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + path);
    }
    EXPECT_EQ(file.Read(), IntegrationSettings());
}

}  // namespace
