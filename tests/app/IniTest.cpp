/*
 * Tests the INI handling at two levels. ParseIniInteger, FindIniValue and SetIniValue work on a
 * whole file's text in memory. IniFile reads and writes its file on disk. The text tests fix how a
 * value is matched: section and key names match without regard to case, blanks are dropped, and
 * the first match wins. They also fix where SetIniValue places a new key or section. The file
 * tests cover defaults, the 2047-character limit, writes that reach the file at once, and
 * UserError when a write fails.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "app/files/IniFile.h"
#include "app/files/IniText.h"
#include "app/files/UserError.h"
#include "tests/support/Files.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

TEST(ParseIniInteger, DecimalAndHexadecimal) {
    // Values are taken as 32-bit integers. Decimal text must fit the int32 range. Hexadecimal text
    // with "0x" or "0X" may use all 32 bits, so "0xFFFFFFFF" wraps to -1. A trailing letter, an
    // inner blank, a "$" prefix or empty text gives nullopt.
    const struct {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"0", 0},
        {"7", 7},
        {"-12", -12},
        {"+3", 3},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"0x1A", 26},
        {"0X1a", 26},
        {"0x0", 0},
        {"0xFFFFFFFF", -1},
        {"0x100000000", std::nullopt},
        {"0x", std::nullopt},  // too short to be hexadecimal, and not decimal
        {"0xG", std::nullopt},
        {"$1A", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"abc", std::nullopt},
        {"yes", std::nullopt},
        {"1 2", std::nullopt},
        {"12a", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseIniInteger(c.text), c.value) << c.text;
}

TEST(FindIniValue, SectionsKeysAndBlanks) {
    // The text mixes CRLF, lone LF and lone CR line ends, so a lookup must treat each of them as
    // the end of a line.
    const std::string text =
        "; comment\r\n"
        "Port=9\r\n"  // before any section: belongs to none
        "[Comport]\r\n"
        "  port  =  \t3 \r\n"
        "Port=4\r\n"  // the first key of a name counts
        "[general]\n"
        "PrefixNumber=0=1\n"  // the value is everything after the first "="
        "Empty=\r"
        "[ Other ]\r\n"
        "Key=other\r\n"
        "[Comport]\r\n"
        "Late=1\r\n";
    // Per the cases, " Other " in brackets matches "Other". In "  port  =  \t3 ", the blanks and
    // tab around the key and value are dropped, leaving "3". "Port" under "General" is not found,
    // because a key is only searched within its own section.
    const struct {
        const char* section;
        const char* key;
        std::optional<std::string_view> value;
    } cases[] = {
        {"Comport", "Port", "3"},
        {"COMPORT", "PORT", "3"},
        {"General", "PrefixNumber", "0=1"},
        {"General", "Empty", ""},
        {"Other", "key", "other"},
        {"General", "Port", std::nullopt},
        {"Missing", "Port", std::nullopt},
        {"Comport", "Late", std::nullopt},  // only the first section of a name is read
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindIniValue(text, c.section, c.key), c.value) << c.section << "/" << c.key;
    }
}

TEST(SetIniValue, ReplacesAppendsAndKeepsTheRest) {
    // Per the cases, a replaced key keeps the file's spelling and is written as "key=value" with
    // no blanks. A new key goes after the last non-blank line of its section. A missing section is
    // appended, with CRLF line ends. A final line with no break first gets a CRLF. CR and LF
    // inside a value become spaces, so "x\r\n[B]\nevil=1" stays one line.
    const struct {
        const char* name;
        std::string before;
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    } cases[] = {
        {"new file", "", "Comport", "Port", "1", "[Comport]\r\nPort=1\r\n"},
        {"replace in place, file's key spelling",
         "[Comport]\r\n PORT = 1 \r\nX=y\r\n", "comport", "Port", "3",
         "[Comport]\r\nPORT=3\r\nX=y\r\n"},
        {"append at the end of its section, before the blank lines",
         "[A]\r\nk=1\r\n\r\n[B]\r\nj=2\r\n", "a", "new", "v",
         "[A]\r\nk=1\r\nnew=v\r\n\r\n[B]\r\nj=2\r\n"},
        {"append to the last section without a final line break",
         "[A]\r\nk=1", "A", "n", "2", "[A]\r\nk=1\r\nn=2\r\n"},
        {"append a section after a text without a final line break",
         "[A]\nk=1", "B", "n", "2", "[A]\nk=1\r\n[B]\r\nn=2\r\n"},
        {"unknown lines and other line ends stay as they are",
         "junk\n[A]\rk=1\r; note\n[Z]\r\nz=9", "A", "k", "5",
         "junk\n[A]\rk=5\r; note\n[Z]\r\nz=9"},
        {"line breaks in a value cannot add a line",
         "[A]\r\nk=1\r\n", "A", "k", "x\r\n[B]\nevil=1",
         "[A]\r\nk=x  [B] evil=1\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SetIniValue(c.before, c.section, c.key, c.value), c.after) << c.name;
    }
}

TEST(IniFile, ReadsWithDefaults) {
    // The first read happens before any file exists and gives the default. The file is then
    // written behind the object's back, and later reads still see it.
    TempFolder dir;
    IniFile file(dir.File("callerid.ini"));
    EXPECT_EQ(file.ReadInteger("A", "n", 5), 5);  // no file at all
    WriteFile(file.Path(),
               "[A]\r\nn=0x10\r\nbad=abc\r\ntwo=2\r\nzero=0\r\nword=yes\r\nhex=0x0\r\ntext=  hello world \r\n");
    // ReadInteger falls back to the default whenever ParseIniInteger rejects the text. ReadBool
    // gives false for a parsed zero, "0x0" included, true for any other integer, and the default
    // for text that is not a number.
    const struct {
        const char* key;
        std::int32_t integer;  // read with default 5
        bool boolean;          // read with default true
    } cases[] = {
        {"n", 16, true}, {"bad", 5, true}, {"two", 2, true}, {"zero", 0, false},
        {"word", 5, true}, {"hex", 0, false}, {"missing", 5, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(file.ReadInteger("A", c.key, 5), c.integer) << c.key;
        EXPECT_EQ(file.ReadBool("A", c.key, true), c.boolean) << c.key;
    }
    // "word=yes" is not a number, so ReadBool returns whichever default it is given, here false.
    EXPECT_FALSE(file.ReadBool("A", "word", false));
    // Section and key match without regard to case, and the string value loses the blanks at both
    // ends.
    EXPECT_EQ(file.ReadString("a", "TEXT", "d"), "hello world");
    EXPECT_EQ(file.ReadString("A", "missing", "d"), "d");
}

TEST(IniFile, TextIsReadUpTo2047Characters) {
    TempFolder dir;
    IniFile file(dir.File("callerid.ini"));
    // A 3000-character value is written, but reads return at most 2047 characters. The same cut
    // applies to a long default when the key is missing.
    file.WriteString("A", "long", std::string(3000, 'x'));
    EXPECT_EQ(file.ReadString("A", "long", ""), std::string(2047, 'x'));
    EXPECT_EQ(file.ReadString("A", "missing", std::string(3000, 'd')), std::string(2047, 'd'));
}

TEST(IniFile, EachWriteGoesToTheFileAtOnce) {
    TempFolder dir;
    IniFile file(dir.File("callerid.ini"));
    // Each write rewrites the file at once. A bool is stored as 1, a new section goes after the
    // existing ones, and a fresh IniFile on the same path reads the value back.
    file.WriteInteger("Comport", "Port", -7);
    EXPECT_EQ(ReadFile(file.Path()), "[Comport]\r\nPort=-7\r\n");
    file.WriteBool("HTTP", "Enabled", true);
    EXPECT_EQ(ReadFile(file.Path()), "[Comport]\r\nPort=-7\r\n[HTTP]\r\nEnabled=1\r\n");
    EXPECT_EQ(IniFile(file.Path()).ReadInteger("comport", "port", 0), -7);
}

TEST(IniFile, AWriteThatFailsNamesTheFile) {
    TempFolder dir;
    // The folder does not exist, so the write fails. The UserError message is "Unable to write to
    // " followed by the full path.
    const std::string path = dir.File("no-folder/callerid.ini");
    IniFile file(path);
    try {
        file.WriteInteger("Comport", "Port", 1);
        FAIL() << "no error";
    } catch (const UserError& e) {
        EXPECT_STREQ(e.what(), ("Unable to write to " + path).c_str());
    }
}

TEST(IniFile, AnUnreadableFileIsNotReplacedByAWrite) {
    TempFolder dir;
    const std::string path = dir.File("callerid.ini");
    // A folder cannot be read as the settings file, so the write throws instead of replacing it.
    // The folder stays, and reads fall back to their defaults.
    std::filesystem::create_directory(path);  // exists, cannot be read as a file
    IniFile file(path);
    EXPECT_THROW(file.WriteInteger("Comport", "Port", 1), UserError);
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(file.ReadInteger("Comport", "Port", 4), 4);
}

}  // namespace
