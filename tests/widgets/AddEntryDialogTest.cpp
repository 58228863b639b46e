/*
 * Drives the add-entry dialog TForm9 against the phone-book window from BookFixture. OpenDialog
 * writes a book holding one entry, bob, opens the window and gives it a fresh dialog. ClickAdd
 * presses Add and then hands the entry to the window the way its "&Add Record" does. The tests
 * then check the grid, the table row, the saved phonebook.log and the message boxes that
 * RecordingDialogs collected. The last test uses the dialog on its own to show that it only hands
 * an entry back and stores nothing itself.
 */
#include "app/phonebook/AddEntryDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest/QTest>
#include <filesystem>

#include "app/windows/ErrorBoundary.h"
#include "tests/widgets/BookFixture.h"

namespace {

struct AddEntryDialogTest : BookFixture {
    std::unique_ptr<TForm9> dialog;

    // Each call rewrites phonebook.log, reopens the window and replaces the dialog, so every pass
    // of a case loop starts from the one entry bob/222.
    TForm9& OpenDialog() {
        WriteBook(kDesignedLayout, {{"bob", "222"}});
        Open();
        dialog = std::make_unique<TForm9>();
        window->SetAddEntryDialog(dialog.get());
        return *dialog;
    }
    // The edits are named Edit1 to Edit10. Edit1 holds the phone number, Edit2 the name, and Edit3
    // to Edit10 the remaining fields in the entry's order from company onwards.
    QLineEdit& Edit(int n) { return *dialog->findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(n)); }
    // Clicks "&Add" and hands the entry on as the window that opened the dialog does.
    void ClickAdd() {
        dialog->findChild<QPushButton*>(QStringLiteral("AddButton"))->click();
        HandOn();
    }
    // Puts the entry the dialog handed back into the phone book, inside the
    // window's error boundary as its "&Add Record" does.
    void HandOn() {
        // TakeEntry has a value only after a successful Add, and only once. A refused or cancelled
        // dialog leaves nothing, so nothing reaches the window.
        if (std::optional<PhoneBookEntry> entry = dialog->TakeEntry())
            ui::Guarded(window.get(), [&] { window->AddEntry(std::move(*entry)); });
    }
};

TEST_F(AddEntryDialogTest, AddPutsTheTenFieldsIntoRowOneAndSavesAtOnce) {
    TForm9& add = OpenDialog();
    EXPECT_EQ(add.windowTitle(), "ADD ENTRY TO PHONE BOOK");
    add.Prepare("0161 496 0000");
    add.show();
    const char* typed[] = {nullptr, "Ann, \"A\"", "Acme", "1 High St", "Flat 2", "Leeds", "Yorks", "LS1", "n1", "n2"};
    // typed[0] is never used: Edit1 keeps the number that Prepare put there.
    for (int n = 2; n <= 10; ++n) Edit(n).setText(QString::fromLatin1(typed[n - 1]));
    ClickAdd();

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(add.isVisible());
    const PhoneBookEntry expected = {"Ann, \"A\"", "0161 496 0000", "Acme", "1 High St", "Flat 2",
                                     "Leeds",      "Yorks",         "LS1",  "n1",        "n2"};
    EXPECT_EQ(window->Table().Entry(1), expected);
    EXPECT_EQ(Names(), "Ann, \"A\",bob");  // the existing entry moved down
    // Table rows count from 1 because row 0 holds the titles, so table row 1 is grid row 0.
    EXPECT_EQ(window->SelectedRow(), 1u);
    EXPECT_EQ(Grid().currentIndex().row(), 0);
    EXPECT_EQ(Grid().model()->data(Grid().model()->index(0, 1)).toString(), "0161 496 0000");
    const std::vector<std::string> lines = FileLines(SavedFile());
    ASSERT_EQ(lines.size(), 8u);
    // Fields containing a comma, quote or space are quoted with their inner quotes doubled, so
    // Ann, "A" becomes "Ann, ""A""". Acme and LS1 stay bare.
    EXPECT_EQ(lines[6], "\"Ann, \"\"A\"\"\",\"0161 496 0000\",Acme,\"1 High St\",\"Flat 2\",Leeds,Yorks,LS1,n1,n2");
}

TEST_F(AddEntryDialogTest, ANumberAndANameAreNeeded) {
    const struct {
        const char* number;
        const char* name;
        bool added;
    } cases[] = {
        {"", "", false},
        {"", "Ann", false},
        {"123", "", false},
        {" ", " ", true},  // spaces count as filled
    };
    for (const auto& c : cases) {
        OpenDialog();
        dialog->Prepare(c.number);
        dialog->show();
        Edit(2).setText(QString::fromLatin1(c.name));
        Edit(3).setText(QStringLiteral("kept"));
        // Messages from the previous pass are cleared so that each case counts only its own.
        dialogs.messages.clear();
        ClickAdd();
        const std::string label = std::string("\"") + c.number + "\", \"" + c.name + "\"";
        EXPECT_EQ(window->Table().EntryCount(), c.added ? 2u : 1u) << label;
        if (c.added) {
            EXPECT_TRUE(dialogs.messages.empty()) << label;
            // The space typed as the name is stored as it stands.
            EXPECT_EQ(window->Table().Cell(PHONE_BOOK_NAME, 1), " ") << label;
        } else {
            ASSERT_EQ(dialogs.messages.size(), 1u) << label;
            EXPECT_EQ(dialogs.messages[0].text, "Please enter a number & name") << label;
            // A refused Add keeps the dialog open with everything typed still in place.
            EXPECT_TRUE(dialog->isVisible()) << label;
            EXPECT_EQ(Edit(3).text(), "kept") << label;
        }
    }
}

TEST_F(AddEntryDialogTest, PrepareEmptiesTheFieldsAndTakesTheNumberAsWindows1252) {
    TForm9& add = OpenDialog();
    for (int n = 1; n <= 10; ++n) Edit(n).setText(QStringLiteral("old"));
    // Prepare empties Edit2 to Edit10 and decodes the number's bytes as Windows-1252: 0xE9 becomes
    // é and 0x80 becomes the euro sign.
    add.Prepare("0\xe9\x80");
    EXPECT_EQ(Edit(1).text(), QString::fromUtf8("0\u00e9\u20ac"));
    for (int n = 2; n <= 10; ++n) EXPECT_TRUE(Edit(n).text().isEmpty()) << n;
    add.show();
    Edit(2).setText(QString::fromUtf8("Ren\u00e9"));
    ClickAdd();
    // On Add, the fields are encoded back to the same Windows-1252 bytes.
    EXPECT_EQ(window->Table().Cell(PHONE_BOOK_NUMBER, 1), "0\xe9\x80");
    EXPECT_EQ(window->Table().Cell(PHONE_BOOK_NAME, 1), "Ren\xe9");
}

// Each case puts characters outside Windows-1252 into one field. The message names the field by
// its label and lists each bad character once, in order of first appearance (Ā, ā, Ă for four
// characters). It ends with "it" or "them" by that count.
TEST_F(AddEntryDialogTest, ACharacterTheFileCannotHoldIsRefusedByName) {
    const struct {
        int field;
        const char16_t* text;
        const char16_t* message;
    } cases[] = {
        {2, u"\u0141\u00f3d\u017a",
         u"The Name field holds \"\u0141\" and \"\u017a\", which the phone book cannot store. Please replace them."},
        {6, u"Gda\u0144sk", u"The Town field holds \"\u0144\", which the phone book cannot store. Please replace it."},
        {5, u"\u0100 \u0101 \u0102 \u0100",
         u"The Address 2 field holds \"\u0100\", \"\u0101\" and \"\u0102\", which the phone book cannot store. "
         u"Please replace them."},
        {1, u"0161 \u2460", u"The Phone Number field holds \"\u2460\", which the phone book cannot store. Please replace it."},
        {9, u"call \U0001F4DE", u"The Note 1 field holds \"\U0001F4DE\", which the phone book cannot store. Please replace it."},
    };
    for (const auto& c : cases) {
        OpenDialog();
        const std::string before = SavedFile();
        dialog->Prepare("123");
        dialog->show();
        Edit(2).setText(QStringLiteral("Ann"));
        Edit(c.field).setText(QString::fromUtf16(c.text));
        Edit(10).setText(QString::fromUtf16(u"\u017b"));  // a later bad field waits its turn
        dialogs.messages.clear();
        ClickAdd();
        const std::string label = std::to_string(c.field);
        ASSERT_EQ(dialogs.messages.size(), 1u) << label;
        // shownText is compared here because the message holds characters outside Latin-1.
        EXPECT_EQ(dialogs.messages[0].shownText, QString::fromUtf16(c.message)) << label;
        EXPECT_EQ(window->Table().EntryCount(), 1u) << label;
        EXPECT_EQ(SavedFile(), before) << label;
        EXPECT_TRUE(dialog->isVisible()) << label;
        EXPECT_EQ(Edit(c.field).text(), QString::fromUtf16(c.text)) << label;
        // Focus moves to the refused field so it can be corrected.
        EXPECT_EQ(dialog->focusWidget(), &Edit(c.field)) << label;
    }
}

TEST_F(AddEntryDialogTest, EnterInAFieldAdds) {
    TForm9& add = OpenDialog();
    add.Prepare("123");
    add.show();
    Edit(2).setText(QStringLiteral("Ann"));
    // Return in a field triggers Add; the entry is then handed on by hand because ClickAdd is
    // bypassed.
    QTest::keyClick(&Edit(2), Qt::Key_Return);
    HandOn();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(add.isVisible());
    EXPECT_EQ(Names(), "Ann,bob");
}

TEST_F(AddEntryDialogTest, CancelChangesNothing) {
    TForm9& add = OpenDialog();
    const std::string before = SavedFile();
    add.Prepare("123");
    add.show();
    Edit(2).setText(QStringLiteral("Ann"));
    // Cancel closes the dialog, leaving the table and the file untouched.
    dialog->findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
    EXPECT_FALSE(add.isVisible());
    EXPECT_EQ(Names(), "bob");
    EXPECT_EQ(SavedFile(), before);
}

TEST_F(AddEntryDialogTest, AnAddThatCannotBeSavedIsReportedAndTheEntryStays) {
    TForm9& add = OpenDialog();
    // A directory in place of phonebook.log makes the save fail.
    std::filesystem::remove(folder.File("phonebook.log"));
    std::filesystem::create_directory(folder.File("phonebook.log"));
    add.Prepare("123");
    Edit(2).setText(QStringLiteral("Ann"));
    ClickAdd();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, ui::BoxKind::Error);
    // The error gives the path after a carriage return, and the new entry stays in the table even
    // though it was not saved.
    EXPECT_EQ(dialogs.messages[0].text, "Can't write to file:\r" + folder.File("phonebook.log"));
    EXPECT_EQ(Names(), "Ann,bob");
}

TEST_F(AddEntryDialogTest, AddRecordOpensTheDialogWithEveryFieldEmpty) {
    TForm9& add = OpenDialog();
    add.Prepare("left over");
    Edit(2).setText(QStringLiteral("left over"));
    window->show();
    bool wasEmpty = false;
    // The Add Record button runs the dialog modally, so the checks and the Add are queued on a
    // zero timer that fires inside the dialog's own event loop. The check confirms the left-over
    // text was cleared when the dialog opened.
    QTimer::singleShot(0, &add, [&] {
        wasEmpty = add.isVisible() && Edit(1).text().isEmpty() && Edit(2).text().isEmpty();
        Edit(1).setText(QStringLiteral("999"));
        Edit(2).setText(QStringLiteral("Zed"));
        ClickAdd();
    });
    Button("AddRecordButton").click();  // returns when the dialog has closed
    EXPECT_TRUE(wasEmpty);
    EXPECT_EQ(window->Table().Cell(PHONE_BOOK_NUMBER, 1), "999");
    // Empty optional fields still appear as separators: Zed,999 followed by eight empty fields.
    EXPECT_EQ(FileLines(SavedFile()).at(6), "Zed,999,,,,,,,,");
}

TEST(AddEntryDialogAlone, HandsTheEntryBackOnlyWhenAdded) {
    // The dialog stores nothing itself: whoever opened it gets the entry.
    TForm9 add;
    std::optional<PhoneBookEntry> handedBack;
    // AskForEntry blocks in the dialog's event loop, so the typing and the click must be queued
    // first.
    QTimer::singleShot(0, &add, [&] {
        add.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("Ann"));
        add.findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(QStringLiteral("Acme"));
        add.findChild<QPushButton*>(QStringLiteral("AddButton"))->click();
    });
    handedBack = add.AskForEntry("0161 496 0000");
    ASSERT_TRUE(handedBack.has_value());
    // The number comes from AskForEntry's argument and the company from Edit3; every other field
    // is empty.
    const PhoneBookEntry expected = {"Ann", "0161 496 0000", "Acme", "", "", "", "", "", "", ""};
    EXPECT_EQ(*handedBack, expected);
    EXPECT_FALSE(add.TakeEntry().has_value());  // handed over once

    // Cancelling after typing hands back nothing, even though Edit2 was filled.
    QTimer::singleShot(0, &add, [&] {
        add.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("Bob"));
        add.findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
    });
    EXPECT_FALSE(add.AskForEntry("123").has_value());
}

TEST_F(AddEntryDialogTest, FieldLabelsAreShownAsPlainTextTopToBottom) {
    OpenDialog();
    std::vector<std::pair<int, QString>> labels;
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        // Each label is keyed by the number after "Edit" in its buddy's name (Edit10 gives 10), or
        // 0 when it has no buddy. Bold labels get a "*", so the required fields show as Phone
        // Number* and Name*.
        labels.emplace_back(label->buddy() != nullptr ? label->buddy()->objectName().mid(4).toInt() : 0,
                            label->text() + (label->font().bold() ? "*" : ""));
    }
    // Sorting by that number puts the labels in field order whatever order findChildren returned
    // them in.
    std::sort(labels.begin(), labels.end());
    std::vector<QString> texts;
    for (const auto& [n, text] : labels) texts.push_back(text);
    EXPECT_EQ(texts, (std::vector<QString>{"Phone Number*", "Name*", "Company", "Address 1", "Address 2 ", "Town",
                                           "County", "Postcode", "Note 1", "Note 2"}));
}

}  // namespace
