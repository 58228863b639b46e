// The real program naming calls from the user's vCard file, with a country
// set so that a contact written in international form names a call that
// comes in national form; an edited file names the next call without a
// restart, and nothing of it reaches phonebook.log.
#include <string>

#include "tests/endtoend/LineFixture.h"
#include "tests/support/Files.h"

namespace endtoend {
namespace {

const std::string kNumber = "01632960444";

std::string Card(const std::string& name) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\nORG:VC Ltd\r\nTEL;TYPE=work:+44 1632 960444\r\nEND:VCARD\r\n";
}

TEST_F(LineEndToEnd, ACallIsNamedFromTheVCardFileAndFromItsEditWithoutARestart) {
    folder_.Write("contacts.vcf", Card("Vic Card"));
    folder_.Write("integrations.ini",
                  "[Numbers]\r\nCountry=GB\r\n[Contacts]\r\nVCardFile=" + folder_.File("contacts.vcf") + "\r\n");
    ASSERT_NO_FATAL_FAILURE(StartAll());

    Play("ring " + kNumber);
    ASSERT_TRUE(AwaitRows(
        [](const CallRows& rows) {
            return DataRows(rows) == 1 && rows[1][3] == kNumber && rows[1][4] == "Vic Card" && rows[1][5] == "VC Ltd";
        },
        "the call named from the vCard file"));

    // The file is looked at every few seconds: calls ring until one is named
    // from the edit, and every call before it still by the old card.
    folder_.Write("contacts.vcf", Card("Victoria Card-Smith"));
    std::size_t calls = 1;
    bool renamed = false;
    for (int attempt = 0; attempt < 20 && !renamed; ++attempt) {
        Play("ring " + kNumber);
        ++calls;
        ASSERT_TRUE(AwaitRows([&](const CallRows& rows) { return DataRows(rows) == calls; }, "the next call"));
        const std::string name = Rows()[1][4];
        EXPECT_TRUE(name == "Vic Card" || name == "Victoria Card-Smith") << name;
        renamed = name == "Victoria Card-Smith";
        if (!renamed) Play("sleep 1000");
    }
    EXPECT_TRUE(renamed) << Show(Rows()) << Diagnostics();

    EndWithSigterm();
    EXPECT_EQ(testsupport::ReadFile(folder_.File("phonebook.log")).find("Vic"), std::string::npos);
}

}  // namespace
}  // namespace endtoend
