// The object model on its own: Windows-1252 text, automation strings,
// variant conversions, GUID spelling, the registration file and references.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/objectmodel/AutoString.h"
#include "platform/objectmodel/ComPtr.h"
#include "platform/objectmodel/Cp1252.h"
#include "platform/objectmodel/Guid.h"
#include "platform/objectmodel/RegistrationFile.h"
#include "platform/objectmodel/Variant.h"
#include "tests/support/Files.h"

using namespace automation;

namespace {

// The value of key in section, or "(missing)".
std::string Value(const RegistrationFile& file, const char* section, const char* key) {
    // Tests for the object model pieces on their own: Windows-1252 conversion, counted automation
    // strings, variant conversion, GUID parsing and spelling, the registration file, and ComPtr
    // reference counting. Value turns a missing section or key into "(missing)" so that
    // comparisons name what is absent. The registration file tests get a fresh temporary folder
    // each, whose path also serves to check that nothing else is left in it. Counted deletes
    // itself at zero references and reports each destruction through an int the test owns.
    const RegistrationSection* s = file.Find(section);
    const std::string* v = s == nullptr ? nullptr : s->Find(key);
    return v == nullptr ? "(missing)" : *v;
}

TEST(Cp1252, EveryByteSurvivesUtf16AndUtf8) {
    // Each of the 256 bytes must map to exactly one UTF-16 unit and survive both the UTF-16 and
    // the UTF-8 round trips unchanged.
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::u16string wide = Cp1252ToUtf16(byte);
        ASSERT_EQ(wide.size(), 1u) << b;
        EXPECT_EQ(Utf16ToCp1252(wide), byte) << "byte " << b;
        const auto back = Utf8ToCp1252(Cp1252ToUtf8(byte));
        ASSERT_TRUE(back.has_value()) << b;
        EXPECT_EQ(*back, byte) << "byte " << b;
    }
}

TEST(Cp1252, MapsTheCodePageCharacters) {
    struct Case {
        unsigned char byte;
        char16_t ch;
    };
    // The five undefined bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D map to the code points of the same
    // value; other high bytes map elsewhere, e.g. 0x9F to U+0178.
    const Case cases[] = {
        {0x41, u'A'},       {0x80, u'\u20AC'}, {0x81, u'\u0081'}, {0x8D, u'\u008D'}, {0x8F, u'\u008F'},
        {0x90, u'\u0090'},  {0x9D, u'\u009D'}, {0x91, u'\u2018'}, {0x9F, u'\u0178'}, {0xA0, u'\u00A0'},
        {0xE9, u'\u00E9'},  {0xFF, u'\u00FF'}, {0x00, u'\0'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1252ToChar(c.byte), c.ch) << int(c.byte);
        EXPECT_EQ(CharToCp1252(c.ch), c.byte) << int(c.byte);
    }
}

// Exactly the C0 controls, DEL and the five undefined bytes; the printable
// characters of 0x80..0x9F are not controls.
TEST(Cp1252, ControlBytes) {
    for (int b = 0; b < 256; ++b) {
        // 32 C0 bytes plus DEL plus the five undefined bytes make 38 control bytes in all.
        const bool control = b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
        EXPECT_EQ(IsCp1252Control(static_cast<unsigned char>(b)), control) << "byte " << b;
    }
}

TEST(Cp1252, CharactersOutsideTheCodePage) {
    EXPECT_EQ(Utf16ToCp1252(u"a\u4E2Db\u0100"), "a?b?");
    // Control characters 0x80..0x9F other than the five are not in the code page.
    EXPECT_EQ(Utf16ToCp1252(u"\u0080\u0085"), "??");
}

TEST(Cp1252, NamesEachCharacterOutsideTheCodePageOnce) {
    const struct {
        std::u16string_view text;
        std::u32string_view outside;
    } cases[] = {
        {u"Ren\u00e9 \u20ac5 \u017d\u0178", U""},         // all in the code page, high bytes too
        {u"\u0141\u00f3d\u017a", U"\u0141\u017a"},          // Łódź: ó is in it, Ł and ź are not
        {u"\u017a\u0141\u017a\u0141", U"\u017a\u0141"},     // each once, first seen first
        {u"\u0080", U"\u0080"},                             // a control the code page puts elsewhere
        {u"a\U0001F600b", U"\U0001F600"},                   // a surrogate pair is one character
        {u"\xD800x", U"\xD800"},                            // a lone surrogate stands for itself
    };
    // Results are UTF-32 so that a surrogate pair counts as one character; the failure message
    // shows the text after conversion to Windows-1252.
    for (const auto& c : cases) {
        EXPECT_EQ(CharactersOutsideCp1252(c.text), c.outside) << Cp1252ToUtf8(Utf16ToCp1252(c.text));
    }
}

TEST(Cp1252, RefusesMalformedOrForeignUtf8) {
    const char* bad[] = {
        "\xC3",              // truncated
        "\x80",              // lone continuation byte
        "\xC0\xB1",          // overlong '1'
        "\xE2\x82",          // truncated euro sign
        "\xE4\xB8\xAD",      // a character Windows-1252 lacks
        "\xF8\x88\x80\x80",  // not a UTF-8 lead byte
    };
    // Every malformed or unmappable input gives no value, while a valid "€é" gives the bytes 0x80
    // 0xE9.
    for (const char* text : bad) EXPECT_FALSE(Utf8ToCp1252(text).has_value()) << text;
    EXPECT_EQ(Utf8ToCp1252("0123 \xE2\x82\xAC\xC3\xA9"), std::string("0123 \x80\xE9"));
}

TEST(AutoString, CarriesItsLengthAndTerminator) {
    // The length is stored apart from the text, so an embedded NUL still gives length 3, with a
    // terminator after the last character.
    const char16_t chars[] = {u'a', u'\0', u'b'};
    AutoStringOwner s(AllocAutoString(chars, 3));
    ASSERT_NE(s.Get(), nullptr);
    EXPECT_EQ(AutoStringLength(s.Get()), 3u);
    EXPECT_EQ(s.View(), std::u16string_view(chars, 3));
    EXPECT_EQ(s.Get()[3], u'\0');

    AutoStringOwner empty(AllocAutoString(u""));
    ASSERT_NE(empty.Get(), nullptr);
    EXPECT_EQ(AutoStringLength(empty.Get()), 0u);
    // A null automation string counts as an empty one: length 0 and an empty view.
    EXPECT_EQ(AutoStringLength(nullptr), 0u);
    EXPECT_TRUE(AutoStringView(nullptr).empty());
    FreeAutoString(nullptr);  // allowed, does nothing
}

TEST(AutoString, OwnerMovesAndReleases) {
    AutoStringOwner a(AllocAutoString(u"x"));
    // After a move the source owner is null, so only b frees the string.
    AutoStringOwner b(std::move(a));
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_EQ(b.View(), u"x");
    // Release gives up ownership; the caller must free the pointer it gets.
    AutoString raw = b.Release();
    EXPECT_EQ(b.Get(), nullptr);
    FreeAutoString(raw);
}

TEST(Variant, ConvertsBetweenTheTypes) {
    struct Case {
        const char* what;
        Variant (*make)();
        VarType to;
        HRESULT hr;
        std::int32_t number;  // expected value for integer targets
        std::u16string text;  // expected value for string targets
    };
    // I2 holds -32768..32767, so 32768 and -32769 overflow. A string must be a whole signed
    // number, so "1 " is a type mismatch. A null string is also a type mismatch for I4, while an
    // Empty variant converts to 0 or to empty text.
    const Case cases[] = {
        {"I2 to I4", [] { return MakeI2(-7); }, VarType::I4, S_OK, -7, u""},
        {"I4 fits I2", [] { return MakeI4(32767); }, VarType::I2, S_OK, 32767, u""},
        {"I4 too big for I2", [] { return MakeI4(32768); }, VarType::I2, DISP_E_OVERFLOW, 0, u""},
        {"I4 too small for I2", [] { return MakeI4(-32769); }, VarType::I2, DISP_E_OVERFLOW, 0, u""},
        {"empty to I2", [] { return Variant(); }, VarType::I2, S_OK, 0, u""},
        {"empty to string", [] { return Variant(); }, VarType::String, S_OK, 0, u""},
        {"I2 to string", [] { return MakeI2(-240); }, VarType::String, S_OK, 0, u"-240"},
        {"string to I2", [] { return MakeString(AllocAutoString(u"12")); }, VarType::I2, S_OK, 12, u""},
        {"signed string", [] { return MakeString(AllocAutoString(u"+3")); }, VarType::I2, S_OK, 3, u""},
        {"word to I2", [] { return MakeString(AllocAutoString(u"abc")); }, VarType::I2, DISP_E_TYPEMISMATCH, 0, u""},
        {"trailing junk", [] { return MakeString(AllocAutoString(u"1 ")); }, VarType::I2, DISP_E_TYPEMISMATCH, 0,
         u""},
        {"empty string to I4", [] { return MakeString(nullptr); }, VarType::I4, DISP_E_TYPEMISMATCH, 0, u""},
        {"huge string", [] { return MakeString(AllocAutoString(u"99999999999999999999")); }, VarType::I4,
         DISP_E_OVERFLOW, 0, u""},
        {"string copy", [] { return MakeString(AllocAutoString(u"\u20AC1")); }, VarType::String, S_OK, 0,
         u"\u20AC1"},
    };
    for (const auto& c : cases) {
        VariantValue src(c.make());
        VariantValue dst;
        EXPECT_EQ(ChangeVariantType(*dst.Out(), src.Get(), c.to), c.hr) << c.what;
        // Failing cases only check the HRESULT.
        if (c.hr != S_OK) continue;
        ASSERT_EQ(dst.Get().type, c.to) << c.what;
        if (c.to == VarType::I2) {
            EXPECT_EQ(dst.Get().i2, c.number) << c.what;
        }
        if (c.to == VarType::I4) {
            EXPECT_EQ(dst.Get().i4, c.number) << c.what;
        }
        if (c.to == VarType::String) {
            // A null string result counts as empty text.
            EXPECT_EQ(dst.Get().str == nullptr ? u"" : std::u16string(AutoStringView(dst.Get().str)), c.text)
                << c.what;
            // A string result is a copy of its own, not the source's string.
            if (src.Get().type == VarType::String) {
                // The target must get its own copy, so the two pointers differ.
                EXPECT_NE(dst.Get().str, src.Get().str) << c.what;
            }
        }
    }
}

TEST(Guid, ParsesAndSpellsRegistryForm) {
    // Parsing runs at compile time and accepts lowercase hex; ToString always spells the GUID in
    // uppercase.
    constexpr Guid g = MakeGuid("{6f1d2a43-8C3B-4E57-9A16-5B0C47D2E390}");
    EXPECT_EQ(g.data1, 0x6F1D2A43u);
    EXPECT_EQ(g.data2, 0x8C3Bu);
    EXPECT_EQ(g.data4[7], 0x90u);
    EXPECT_EQ(ToString(g), "{6F1D2A43-8C3B-4E57-9A16-5B0C47D2E390}");
    EXPECT_EQ(ParseGuid(ToString(g)), g);

    // Rejected inputs: empty, missing braces, last group one digit short, one digit long, '+' as
    // separator, and the non-hex digit G.
    const char* bad[] = {"", "6F1D2A43-8C3B-4E57-9A16-5B0C47D2E390", "{6F1D2A43-8C3B-4E57-9A16-5B0C47D2E39}",
                         "{6F1D2A43-8C3B-4E57-9A16-5B0C47D2E3900}", "{6F1D2A43+8C3B-4E57-9A16-5B0C47D2E390}",
                         "{6F1D2A4G-8C3B-4E57-9A16-5B0C47D2E390}"};
    for (const char* text : bad) EXPECT_FALSE(ParseGuid(text).has_value()) << text;
}

class RegistrationFileTest : public ::testing::Test {
protected:
    testsupport::TempFolder folder_;
    const std::string dir_ = folder_.Path();
};

TEST_F(RegistrationFileTest, ReadsWhatItWritesAndKeepsOtherSections) {
    const std::string path = dir_ + "automation.reg";
    // Covers CRLF lines, a comment, spaces around '=' that are trimmed, and a line without '='
    // that is skipped.
    std::ofstream(path) << "# comment\r\n[Foreign]\r\nKey = some value \r\nno equals sign\r\n\n[A]\nx=1\n";
    std::string error;
    auto file = RegistrationFile::Load(path, error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(Value(*file, "Foreign", "Key"), "some value");
    // Setting an existing section replaces it in its place. A key splits at the first '=', so the
    // value "a=b" comes back whole.
    file->Set("A", {{"x", "2"}, {"y", "a=b"}});
    file->Set("B", {{"z", "3"}});
    ASSERT_TRUE(file->Save(path, error)) << error;

    auto again = RegistrationFile::Load(path, error);
    ASSERT_TRUE(again) << error;
    ASSERT_EQ(again->Sections().size(), 3u);
    EXPECT_EQ(again->Sections()[1].name, "A");  // replaced in place
    EXPECT_EQ(Value(*again, "A", "y"), "a=b");
    EXPECT_EQ(Value(*again, "Foreign", "Key"), "some value");
    // The save left no temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

TEST_F(RegistrationFileTest, MissingFileReadsEmptyAndEmptyFileIsRemoved) {
    const std::string path = dir_ + "automation.reg";
    std::string error;
    auto file = RegistrationFile::Load(path, error);
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->Sections().empty());
    // A section with no keys still makes the file exist; removing the last section makes Save
    // delete the file.
    file->Set("A", {});
    ASSERT_TRUE(file->Save(path, error));
    EXPECT_TRUE(std::filesystem::exists(path));
    file->Remove("A");
    ASSERT_TRUE(file->Save(path, error));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(RegistrationFileTest, UnreadableOrUnwritablePathIsAnError) {
    const std::string path = dir_ + "automation.reg";
    // A directory at the path makes both Load and Save fail, and each error text names the path.
    std::filesystem::create_directory(path);  // a folder where the file should be
    std::string error;
    EXPECT_FALSE(RegistrationFile::Load(path, error));
    EXPECT_NE(error.find(path), std::string::npos);
    RegistrationFile file;
    file.Set("A", {});
    error.clear();
    EXPECT_FALSE(file.Save(path, error));
    EXPECT_NE(error.find(path), std::string::npos);
}

// An object that counts its references, to check ComPtr's bookkeeping.
class Counted final : public IUnknown {
public:
    // destroyed_ is incremented by the destructor, which is private so that only Release can
    // destroy the object.
    explicit Counted(int& destroyed) : destroyed_(destroyed) {}
    HRESULT QueryInterface(const Guid& iid, void** out) override {
        if (iid != IID_IUnknown) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override {
        const std::uint32_t left = --refs;
        // The object deletes itself when the last reference is released.
        if (left == 0) delete this;
        return left;
    }
    std::uint32_t refs = 1;

private:
    ~Counted() override { ++destroyed_; }
    int& destroyed_;
};

TEST(ComPtr, CountsReferences) {
    int destroyed = 0;
    {
        // Adopt keeps the initial count of 1 without adding a reference.
        auto a = ComPtr<IUnknown>::Adopt(new Counted(destroyed));
        auto* raw = static_cast<Counted*>(a.Get());
        ComPtr<IUnknown> b = a;
        EXPECT_EQ(raw->refs, 2u);
        ComPtr<IUnknown> c;
        EXPECT_EQ(a.As(IID_IUnknown, c), S_OK);
        EXPECT_EQ(raw->refs, 3u);
        ComPtr<IUnknown> none;
        EXPECT_EQ(a.As(IID_IDispatch, none), E_NOINTERFACE);
        EXPECT_FALSE(none);
        EXPECT_EQ(raw->refs, 3u);
        // Moving c into b releases b's old reference and transfers c's, so the count drops from 3
        // to 2.
        b = std::move(c);
        EXPECT_EQ(raw->refs, 2u);
        EXPECT_EQ(destroyed, 0);
    }
    // The last two ComPtrs release at the end of the scope, and the object is destroyed exactly
    // once.
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
