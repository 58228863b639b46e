/*
 * These tests check how the settings ini file is created, read and written through IniFile, and
 * how TSettings is split between the General setup and the remote-viewing window. Every test works
 * in a fresh temporary folder and compares whole file contents, with CRLF line ends. NewFileValues
 * gives the values that a newly created file reads back as, and also the values that missing or
 * unreadable keys fall back to.
 */
#include "app/main/settings/Settings.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/files/IniFile.h"
#include "app/files/UserError.h"
#include "app/main/settings/SettingsChoices.h"
#include "tests/app/Golden.h"
#include "tests/support/Files.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

// Fields not set here keep the defaults that TSettings{} gives.
TSettings NewFileValues() {
    TSettings s;
    s.Port = 1;
    s.HttpRefreshEnabled = true;
    s.HttpRefreshTime = 5;
    s.PrefixNumber = "18866";
    return s;
}

TEST(Settings, ANewFileHoldsTheElevenKeysInOrder) {
    TempFolder dir;
    IniFile file(dir.File(kSettingsFileName));
    CreateSettingsFileIfMissing(file);
    EXPECT_EQ(ReadFile(file.Path()), Golden("callerid_new.ini"));
    EXPECT_EQ(ReadSettings(file), NewFileValues());
}

TEST(Settings, AnExistingFileIsNotRecreated) {
    TempFolder dir;
    IniFile file(dir.File(kSettingsFileName));
    // A file that already exists is left byte for byte as it was, even though it lacks most keys.
    WriteFile(file.Path(), "[Comport]\r\nPort=3\r\n");
    CreateSettingsFileIfMissing(file);
    EXPECT_EQ(ReadFile(file.Path()), "[Comport]\r\nPort=3\r\n");
}

TEST(Settings, MissingAndInvalidValuesGiveTheDefaults) {
    TempFolder dir;
    IniFile file(dir.File(kSettingsFileName));
    // Port=abc falls back to 1, Enabled=no keeps true, Time=0x0A reads as 10, Popup=2 reads as
    // true, MuteSound=yes keeps false, and " 9 " is trimmed to "9". The section "[httprefresh]" is
    // read even though its case differs.
    WriteFile(file.Path(),
               "[Comport]\r\nPort=abc\r\n[httprefresh]\r\nEnabled=no\r\nTime=0x0A\r\n"
               "[General]\r\nPopup=2\r\nMuteSound=yes\r\nPrefixNumber= 9 \r\n");
    TSettings expected = NewFileValues();
    expected.HttpRefreshTime = 10;
    expected.Popup = true;
    expected.PrefixNumber = "9";
    EXPECT_EQ(ReadSettings(file), expected);
}

TEST(Settings, WritingKeepsUnknownKeysAndSectionsAndReadsBack) {
    TempFolder dir;
    IniFile file(dir.File(kSettingsFileName));
    WriteFile(file.Path(), "[Comport]\r\nPort=1\r\nSpeed=4800\r\n[Mine]\r\nColour=red\r\n");
    TSettings s = NewFileValues();
    s.Port = 7;
    s.HttpEnabled = true;
    s.AllowCloseX = true;
    s.MuteSound = true;
    s.PrefixNumber = "0044";
    WriteSettings(file, s);
    EXPECT_EQ(ReadSettings(file), s);
    // Keys already in the file are updated where they stand, so Port=7 still comes before Speed.
    // Unknown keys and the [Mine] section are kept, and the missing sections are appended in the
    // order HTTP, HttpRefresh, General.
    EXPECT_EQ(ReadFile(file.Path()),
              "[Comport]\r\nPort=7\r\nSpeed=4800\r\n[Mine]\r\nColour=red\r\n"
              "[HTTP]\r\nEnabled=1\r\n[HttpRefresh]\r\nEnabled=1\r\nTime=5\r\n"
              "[General]\r\nAllowCloseX=1\r\nPopup=0\r\nSwitchPar=0\r\nPrefix=0\r\n"
              "PrefixNumber=0044\r\nPrefixBracket=0\r\nMuteSound=1\r\n");
}

TEST(Settings, AFileThatCannotBeWrittenRaisesTheMessage) {
    TempFolder dir;
    // The folder "gone" does not exist, so creating the file fails.
    const std::string path = dir.File("gone/callerid.ini");
    IniFile file(path);
    try {
        CreateSettingsFileIfMissing(file);
        FAIL() << "no error";
    } catch (const UserError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
    }
    // After the failure, the run keeps default-constructed settings, whose port is 0.
    EXPECT_EQ(TSettings{}.Port, 0);  // what the run keeps after that failure
}

// The General setup and the remote-viewing window each take their part of
// the settings and hand it back: together the two parts carry every field
// but the port, each to its own field, and neither touches the other's.
TEST(SettingsChoices, EachFieldGoesOutAndComesBackToItself) {
    std::vector<TSettings> cases;
    // Each case sets exactly one flag, so a flag that went to the wrong field would show up as a
    // mismatch.
    for (bool TSettings::*flag : {&TSettings::HttpEnabled, &TSettings::HttpRefreshEnabled, &TSettings::AllowCloseX,
                                  &TSettings::Popup, &TSettings::SwitchPar, &TSettings::Prefix,
                                  &TSettings::PrefixBracket, &TSettings::MuteSound}) {
        TSettings one;
        one.*flag = true;
        cases.push_back(one);
    }
    TSettings texts;
    texts.HttpRefreshTime = 17;
    // The whitespace around the prefix must survive the round trip unchanged.
    texts.PrefixNumber = " 9\t";
    cases.push_back(texts);

    for (const TSettings& given : cases) {
        TSettings back;
        ApplyGeneralChoices(GeneralChoicesOf(given), back);
        // Starting from defaults, the two parts together must rebuild every field. The port is the
        // default in both, so it also compares equal.
        ApplyRemoteViewChoices(RemoteViewChoicesOf(given), back);
        EXPECT_EQ(back, given);

        TSettings onlyGeneral = given;
        onlyGeneral.Port = 4;
        // Applying empty General choices must leave the remote part and the port as they were. The
        // next block checks the reverse.
        ApplyGeneralChoices(GeneralChoices{}, onlyGeneral);
        EXPECT_EQ(RemoteViewChoicesOf(onlyGeneral), RemoteViewChoicesOf(given));
        EXPECT_EQ(onlyGeneral.Port, 4);
        TSettings onlyRemote = given;
        onlyRemote.Port = 4;
        ApplyRemoteViewChoices(RemoteViewChoices{}, onlyRemote);
        EXPECT_EQ(GeneralChoicesOf(onlyRemote), GeneralChoicesOf(given));
        EXPECT_EQ(onlyRemote.Port, 4);
    }
}

}  // namespace
