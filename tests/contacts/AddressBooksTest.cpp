/*
 * Tests AddressBooks, which finds names for telephone numbers in a local vCard file and in a
 * CardDAV book served by a local Radicale process, both set up in SetUp. The file holds one number
 * that is also on the server under another name, so the name that comes back shows which source
 * wins and how numbers are matched. Server contacts are polled with qWaitFor, because they can
 * only be found once Start has fetched the book.
 */
#include "app/contacts/AddressBooks.h"

#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>

#include "RadicaleServer.h"

namespace {

using testsupport::RadicaleServer;
using testsupport::TempFolder;

// A minimal vCard 3.0 with CRLF line ends and a single number.
std::string Card(const std::string& uid, const std::string& name, const std::string& number) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:" + name + "\r\nTEL:" + number + "\r\nEND:VCARD\r\n";
}

std::string NameOf(const AddressBooks& books, const std::string& number) {
    const auto found = books.Find(number);
    return found ? found->name : "(none)";
}

class AddressBooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.PutCard("i1", Card("i1", "Ines Marlow", "01632 960444"));
        server.PutCard("t1", Card("t1", "Server Tobias", "01632960333"));
        // The cards are written into the store before the server starts, and the server's log is
        // printed if it fails to come up.
        ASSERT_TRUE(server.Start()) << server.Log();
        settings.vcardFile = folder.Write("book.vcf", Card("f1", "Tobias Fenwick", "+44 1632 960333"));
        settings.cardDavUrl = server.BookUrl();
        settings.cardDavUser = "anna";
        settings.cardDavPassword = "secret";
    }

    TempFolder folder;
    RadicaleServer server{"anna", "secret"};
    ContactSettings settings;
};

TEST_F(AddressBooksTest, NamesNumbersFromTheFileFirstThenTheServer) {
    AddressBooks books(settings, NumberSettings{"GB"});
    std::vector<std::string> problems;
    QObject::connect(&books, &AddressBooks::problem, [&](const std::string& text) { problems.push_back(text); });
    books.Start();
    EXPECT_EQ(NameOf(books, "01632960333"), "Tobias Fenwick");  // the file is read at once
    ASSERT_TRUE(QTest::qWaitFor([&] { return books.Find("0044 1632 960444").has_value(); }, 20000));
    EXPECT_EQ(NameOf(books, "0044 1632 960444"), "Ines Marlow");
    // This form matches the file's +44 number only as the same GB number; the server card with the
    // same digits loses to the file.
    EXPECT_EQ(NameOf(books, "(01632) 960-333"), "Tobias Fenwick");

    // An edited file is read again by the next look at it.
    testsupport::WriteFile(settings.vcardFile, Card("f1", "Tobias Renamed", "01632 960333") +
                                                   Card("f2", "Nora Quill", "01632 960111"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return NameOf(books, "01632960333") == "Tobias Renamed"; }, 10000));
    EXPECT_EQ(NameOf(books, "+441632960111"), "Nora Quill");
    EXPECT_EQ(NameOf(books, "01632960444"), "Ines Marlow");

    // A file that goes away leaves its last good copy in use, said once.
    std::filesystem::remove(settings.vcardFile);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !problems.empty(); }, 10000));
    // The extra wait gives later looks at the missing file time to report again, and the count
    // must still be one.
    QTest::qWait(2500);
    EXPECT_EQ(problems.size(), 1u);
    EXPECT_EQ(NameOf(books, "01632960333"), "Tobias Renamed");
}

TEST_F(AddressBooksTest, WithoutACountryNumbersAreComparedByTheirDigits) {
    AddressBooks books(settings, NumberSettings{});
    books.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return books.Find("01632 960 444").has_value(); }, 20000));
    // Without a country, the digits 01632960333 match only the server card; the file's
    // +441632960333 has other digits, and the 0044 form matches neither.
    EXPECT_EQ(NameOf(books, "01632960333"), "Server Tobias");  // the file writes it +44 1632 960333
    EXPECT_EQ(NameOf(books, "+441632960333"), "Tobias Fenwick");
    EXPECT_EQ(NameOf(books, "0044 1632 960444"), "(none)");
}

}  // namespace
