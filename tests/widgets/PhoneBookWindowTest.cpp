/*
 * Drives the phone-book window TForm5 through BookFixture: each test writes a book file with a
 * layout line and entries, opens the window unshown or shown, and acts on it through cell and
 * title clicks, typed keys and buttons. It then checks the grid, the selection and the file as
 * saved. Questions and file choices are answered from queues in dialogs, and every message shown
 * is read back from it. SelectedRow counts entries from 1 while the grid's current index counts
 * rows from 0, hence the +1 in the comparisons.
 */
#include <QAction>
#include <filesystem>
#include <optional>

#include "tests/widgets/BookFixture.h"

namespace {

using PhoneBookWindowTest = BookFixture;

// The entries are stored out of name order, so the sort done at load is visible. The third field
// is the company, and its order Ay, Bee, Cee matches the names.
const std::vector<std::vector<std::string>> kThree = {
    {"carol", "333", "Cee"}, {"alice", "111", "Ay"}, {"bob", "222", "Bee"}};

// Without a book file, opening writes one of seven lines, with the designed window's layout as the
// fifth and a single empty entry as the seventh. No entry is selected.
TEST_F(PhoneBookWindowTest, FirstStartWritesANewBookWithTheDesignedWindow) {
    TForm5& book = Open();
    EXPECT_EQ(store->StartupMessage(), std::nullopt);
    EXPECT_EQ(book.windowTitle(), "Phone Book");
    EXPECT_EQ(book.size(), QSize(623, 375));
    EXPECT_EQ(book.pos(), QPoint(93, 122));
    EXPECT_EQ(Grid().verticalHeader()->defaultSectionSize(), 16);
    // Rows are 16 pixels high and all ten columns 200 wide, as designed.
    for (int c = 0; c < 10; ++c) EXPECT_EQ(Grid().horizontalHeader()->sectionSize(c), 200) << c;
    EXPECT_EQ(Grid().model()->headerData(3, Qt::Horizontal).toString(), "ADDRESS 1");
    const std::vector<std::string> lines = FileLines(SavedFile());
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[4], kDesignedLayout);
    // Nine commas: the empty entry still has ten fields.
    EXPECT_EQ(lines[6], ",,,,,,,,,");
    EXPECT_EQ(book.SelectedRow(), std::nullopt);
    EXPECT_FALSE(Button("DeleteRecordButton").isEnabled());
}

// The layout line is width, height, ten column widths, left and top. A -1 for left or top takes
// the designed value, and that value is what gets saved. One unreadable field drops the whole
// line, widths included, in favour of the designed layout.
TEST_F(PhoneBookWindowTest, LayoutFromTheFileAndBackWithoutShowing) {
    const struct {
        const char* name;
        std::string line;
        QRect geometry;
        int firstWidth;
        std::string saved;
    } cases[] = {
        {"size, place and widths", "500,300,50,60,70,80,90,100,110,120,130,140,10,20", QRect(10, 20, 500, 300), 50,
         "500,300,50,60,70,80,90,100,110,120,130,140,10,20"},
        {"-1 keeps the designed left", "500,300,50,60,70,80,90,100,110,120,130,140,-1,20", QRect(93, 20, 500, 300),
         50, "500,300,50,60,70,80,90,100,110,120,130,140,93,20"},
        {"-1 keeps the designed top", "500,300,50,60,70,80,90,100,110,120,130,140,10,-1", QRect(10, 122, 500, 300),
         50, "500,300,50,60,70,80,90,100,110,120,130,140,10,122"},
        {"a broken line keeps the design", "500,x,50,60,70,80,90,100,110,120,130,140,10,20",
         QRect(93, 122, 623, 375), 200, kDesignedLayout},
    };
    for (const auto& c : cases) {
        // Each case rewrites the book and opens it again, so no case sees another's layout.
        WriteBook(c.line, {{"ann", "1"}});
        TForm5& book = Open();
        EXPECT_FALSE(book.isMaximized()) << c.name;
        EXPECT_EQ(QRect(book.pos(), book.size()), c.geometry) << c.name;
        EXPECT_EQ(Grid().horizontalHeader()->sectionSize(0), c.firstWidth) << c.name;
        // The window was never shown, so the saved layout comes from the geometry set at load.
        ASSERT_EQ(book.SavePhoneBook(), std::nullopt);
        EXPECT_EQ(SavedLayout(), c.saved) << c.name;
    }
}

// The stored height is one more than the work area's, and the window opens maximised. What is
// saved is the work area's size and corner together with the stored widths, both when the window
// was never shown and after it was shown.
TEST_F(PhoneBookWindowTest, AMaximisedWindowIsSavedAsTheWorkAreaAndComesBackMaximised) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const std::string widths = "50,60,70,80,90,100,110,120,130,140";
    WriteBook(std::to_string(area.width()) + "," + std::to_string(area.height() + 1) + "," + widths + ",10,20",
              {{"ann", "1"}});
    const std::string expected = std::to_string(area.width()) + "," + std::to_string(area.height()) + "," + widths +
                                 "," + std::to_string(area.left()) + "," + std::to_string(area.top());

    EXPECT_TRUE(Open().isMaximized());
    EXPECT_EQ(Grid().horizontalHeader()->sectionSize(9), 140);
    ASSERT_EQ(window->SavePhoneBook(), std::nullopt);  // never shown
    EXPECT_EQ(SavedLayout(), expected);

    EXPECT_TRUE(OpenShown().isMaximized());
    ASSERT_EQ(window->SavePhoneBook(), std::nullopt);
    EXPECT_EQ(SavedLayout(), expected);
}

TEST_F(PhoneBookWindowTest, TheLayoutSavedIsTheWindowsAsTheUserLeftIt) {
    WriteBook(kDesignedLayout, {{"ann", "1"}});
    TForm5& book = OpenShown();
    book.resize(640, 400);
    book.move(30, 40);
    Grid().horizontalHeader()->resizeSection(1, 123);
    // Lets the pending resize, move and section change be handled before the layout is read for
    // saving.
    QApplication::processEvents();
    ASSERT_EQ(book.SavePhoneBook(), std::nullopt);
    // Width 640 and height 400, then section 1 at 123 with the other nine at the designed 200,
    // then left 30 and top 40.
    EXPECT_EQ(SavedLayout(), "640,400,200,123,200,200,200,200,200,200,200,200,30,40");
}

// alice is selected at row 1, every click re-sorts, and she stays selected wherever the sort puts
// her. Companies and numbers run in the same order as the names, so a sort on either looks like a
// name sort. The secondary click on NUMBER sorts descending, just as it did on COMPANY.
TEST_F(PhoneBookWindowTest, TitleClicksSortAndTheSelectionFollowsItsEntry) {
    WriteBook(kDesignedLayout, kThree);
    TForm5& book = OpenShown();
    ASSERT_EQ(Names(), "alice,bob,carol");  // sorted by name at load
    ClickCell(1);
    ASSERT_EQ(book.SelectedRow(), 1u);

    const struct {
        const char* name;
        int column;
        Qt::MouseButton button;
        const char* names;
        std::size_t aliceRow;
    } steps[] = {
        {"NAME again, sorted ascending by it: descending", 0, Qt::LeftButton, "carol,bob,alice", 3},
        {"NAME again, sorted descending: ascending", 0, Qt::LeftButton, "alice,bob,carol", 1},
        {"COMPANY: ascending", 2, Qt::LeftButton, "alice,bob,carol", 1},
        {"secondary button on COMPANY: descending", 2, Qt::RightButton, "carol,bob,alice", 3},
        {"secondary button again: still descending", 2, Qt::RightButton, "carol,bob,alice", 3},
        {"COMPANY, sorted descending: ascending", 2, Qt::LeftButton, "alice,bob,carol", 1},
        {"secondary button on NUMBER, another column", 1, Qt::RightButton, "carol,bob,alice", 3},
    };
    for (const auto& step : steps) {
        ClickTitle(step.column, step.button);
        EXPECT_EQ(Names(), step.names) << step.name;
        EXPECT_EQ(book.SelectedRow(), step.aliceRow) << step.name;
        EXPECT_EQ(Grid().currentIndex().row() + 1, static_cast<int>(step.aliceRow)) << step.name;
    }
}

TEST_F(PhoneBookWindowTest, TypingACharacterMovesToTheNextEntryBeginningWithIt) {
    WriteBook(kDesignedLayout, {{"bob", "2"}, {"Anna", "3"}, {"alice", "1"}, {"", "9"}});
    TForm5& book = OpenShown();
    // The empty name sorts first and alice comes before Anna, so the load sort ignores case here.
    ASSERT_EQ(Names(), ",alice,Anna,bob");
    const struct {
        const char* keys;
        std::size_t row;
    } steps[] = {
        {"a", 2},   // from no selection: the first, the empty name skipped
        {"a", 3},   // the next one below, case ignored
        {"a", 2},   // round from the top
        {"an", 3},  // one character at a time: nothing begins with "n"
        {"B", 4},
        {"z", 4},   // nothing found: the selection stays
    };
    for (const auto& step : steps) {
        Type(step.keys);
        EXPECT_EQ(book.SelectedRow(), step.row) << step.keys;
        EXPECT_EQ(Grid().currentIndex().row() + 1, static_cast<int>(step.row)) << step.keys;
    }
    // The search follows the sort column.
    ClickTitle(1);
    // After the sort by NUMBER, typing 3 searches that column and lands on Anna, whose number is
    // 3.
    Type("3");
    EXPECT_EQ(window->Table().Cell(PHONE_BOOK_NAME, *book.SelectedRow()), "Anna");
}

TEST_F(PhoneBookWindowTest, NothingIsDeletedBeforeTheUserHasSelectedAnEntry) {
    WriteBook(kDesignedLayout, kThree);
    TForm5& book = OpenShown();
    const std::string before = SavedFile();
    // The grid getting the focus makes a cell current without a selection.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    // A focus-in event makes a cell current without selecting an entry, so the delete button stays
    // disabled.
    QApplication::sendEvent(&Grid(), &focusIn);
    ASSERT_TRUE(Grid().currentIndex().isValid());

    EXPECT_EQ(book.SelectedRow(), std::nullopt);
    EXPECT_FALSE(Button("DeleteRecordButton").isEnabled());
    // Queued so that a question, had one been asked, would be answered Yes and the delete would go
    // ahead.
    dialogs.yesNoAnswers.push_back(true);
    Button("DeleteRecordButton").click();
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_EQ(Names(), "alice,bob,carol");
    EXPECT_EQ(SavedFile(), before);

    // Clicking the cell the focus made current is a selection.
    ClickCell(1);
    EXPECT_EQ(book.SelectedRow(), 1u);
    Button("DeleteRecordButton").click();
    EXPECT_EQ(Names(), "bob,carol");
}

TEST_F(PhoneBookWindowTest, DeleteAsksAndOnYesSavesAtOnce) {
    // Runs once answering No and once Yes, reopening the book each time. dialogs outlives both
    // rounds, so the first round's question is cleared before the click.
    for (const bool yes : {false, true}) {
        WriteBook(kDesignedLayout, kThree);
        TForm5& book = OpenShown();
        const std::string before = SavedFile();
        ClickCell(2);
        ASSERT_TRUE(Button("DeleteRecordButton").isEnabled());
        dialogs.questions.clear();
        dialogs.yesNoAnswers.push_back(yes);
        Button("DeleteRecordButton").click();

        EXPECT_EQ(dialogs.questions, std::vector<std::string>{"Sure you want to delete this record?"});
        EXPECT_TRUE(dialogs.messages.empty());
        if (yes) {
            EXPECT_EQ(Names(), "alice,carol");
            EXPECT_EQ(FileLines(SavedFile()).back(), "carol,333,Cee,,,,,,,");
            // Six lines precede the entries, so three entries less one make eight lines, with
            // carol's ending the file.
            EXPECT_EQ(FileLines(SavedFile()).size(), 8u);
            EXPECT_EQ(book.SelectedRow(), 2u);  // the entry that moved up
        } else {
            EXPECT_EQ(Names(), "alice,bob,carol");
            EXPECT_EQ(SavedFile(), before);
        }
    }
}

// Deleting the last of three rows moves the selection up to row 2. Two more deletes empty the
// book, and the final entry is blanked rather than removed.
TEST_F(PhoneBookWindowTest, DeletingTheLastEntryRowMovesTheSelectionUp) {
    WriteBook(kDesignedLayout, kThree);
    TForm5& book = OpenShown();
    ClickCell(3);
    // One Yes for each of the three deletes below.
    dialogs.yesNoAnswers = {true, true, true};
    Button("DeleteRecordButton").click();
    EXPECT_EQ(book.SelectedRow(), 2u);
    EXPECT_EQ(Grid().currentIndex().row(), 1);
    Button("DeleteRecordButton").click();
    Button("DeleteRecordButton").click();  // the only entry is emptied, not removed
    EXPECT_EQ(Names(), "");
    EXPECT_EQ(window->Table().EntryCount(), 1u);
    EXPECT_EQ(FileLines(SavedFile()).back(), ",,,,,,,,,");
}

TEST_F(PhoneBookWindowTest, ADeleteThatCannotBeSavedIsReported) {
    WriteBook(kDesignedLayout, kThree);
    OpenShown();
    // Replacing the book file with a directory makes the save that follows the delete fail. The
    // failure is reported as one error box whose lines are separated by \r.
    std::filesystem::remove(folder.File("phonebook.log"));
    std::filesystem::create_directory(folder.File("phonebook.log"));
    ClickCell(1);
    dialogs.yesNoAnswers.push_back(true);
    Button("DeleteRecordButton").click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, ui::BoxKind::Error);
    EXPECT_EQ(dialogs.messages[0].text, "Can't write to file:\r" + folder.File("phonebook.log"));
    EXPECT_EQ(Names(), "bob,carol");  // still deleted in memory
}

// Two contacts, the second of them with a number the book has in another
// form; Windows-1252 text as the reader gives it.
constexpr const char* kContacts =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Tobias Fenwick\r\nORG:Fenwick & Daughters\r\n"
    "ADR:;Unit 4;1 Mill Lane;Ashby;Leics;LE65 1AA;UK\r\nNOTE:Sundays\r\n"
    "TEL;TYPE=WORK:01632 960333\r\nTEL;TYPE=CELL:111\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ad\xC3\xA8le Lumen\r\nTEL;VALUE=uri:tel:+44-1632-960-999\r\nEND:VCARD\r\n";

TEST_F(PhoneBookWindowTest, ImportAddsTheNewNumbersAtTheTopSavesAndSaysWhatItDid) {
    // Runs with no country and with GB. Without a country, Tobias's second number 111 equals
    // alice's and is the one skipped. With GB, the international +44-1632-960-999 also matches
    // carol's 01632960999, so that card is skipped too. New entries go first, in the order of the
    // cards and ahead of the existing ones, and the first of them is selected.
    for (const char* country : {"", "GB"}) {
        WriteBook(kDesignedLayout, {{"carol", "01632960999", "Cee"}, {"alice", "111", "Ay"}});
        folder.Write("contacts.vcf", kContacts);
        TForm5& book = OpenShown();
        book.SetNumberSettings({.country = country});
        dialogs.messages.clear();
        dialogs.openFileNames.push_back(QString::fromStdString(folder.File("contacts.vcf")));
        Button("ImportVCardButton").click();

        // The open dialog is offered a filter naming *.vcf. The record is cleared because dialogs
        // outlives each round.
        ASSERT_EQ(dialogs.openFileFilters.size(), 1u);
        EXPECT_TRUE(dialogs.openFileFilters[0].contains("*.vcf"));
        dialogs.openFileFilters.clear();
        ASSERT_EQ(dialogs.messages.size(), 1u) << country;
        const std::vector<std::string> lines = FileLines(SavedFile());
        if (*country == '\0') {
            EXPECT_EQ(dialogs.messages[0].text,
                      "Added 2 entries to the phone book; skipped 1 whose number it already has.");
            EXPECT_EQ(Names(), "Tobias Fenwick,Ad\xE8le Lumen,alice,carol");
            ASSERT_EQ(lines.size(), 10u);
            // Tobias keeps his first number with its space. ADR's street goes to the fourth field
            // and the part before it to the fifth, then locality, region and postcode, with NOTE
            // ninth; the country is not kept. Fields containing a space are quoted and the others
            // written bare.
            EXPECT_EQ(lines[6],
                      "\"Tobias Fenwick\",\"01632 960333\",\"Fenwick & Daughters\",\"1 Mill Lane\",\"Unit 4\","
                      "Ashby,Leics,\"LE65 1AA\",Sundays,");
            EXPECT_EQ(lines[7], "\"Ad\xE8le Lumen\",+44-1632-960-999,,,,,,,,");
        } else {
            // The same number as carol's in its international form.
            EXPECT_EQ(dialogs.messages[0].text,
                      "Added 1 entry to the phone book; skipped 2 whose number it already has.");
            EXPECT_EQ(Names(), "Tobias Fenwick,alice,carol");
            EXPECT_EQ(lines.size(), 9u);
        }
        EXPECT_EQ(book.SelectedRow(), 1u);
        EXPECT_EQ(Grid().currentIndex().row(), 0);
    }
}

// A cancelled dialog shows nothing. A missing file or a directory gives an error box with the
// reason on its last line. A card without TEL gives an information box. None of these changes the
// entries or the file.
TEST_F(PhoneBookWindowTest, ImportCancelledUnreadableOrWithoutNumbersChangesNothing) {
    WriteBook(kDesignedLayout, kThree);
    folder.Write("empty.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Nobody\r\nEND:VCARD\r\n");
    std::filesystem::create_directory(folder.File("folder.vcf"));
    OpenShown();
    const std::string before = SavedFile();
    const struct {
        QString chosen;
        std::string message;
        ui::BoxKind kind;
    } cases[] = {
        {QString(), "", ui::BoxKind::Information},
        {QString::fromStdString(folder.File("missing.vcf")),
         "Can't read file:\r" + folder.File("missing.vcf") + "\rNo such file or directory", ui::BoxKind::Error},
        {QString::fromStdString(folder.File("folder.vcf")),
         "Can't read file:\r" + folder.File("folder.vcf") + "\rIs a directory", ui::BoxKind::Error},
        {QString::fromStdString(folder.File("empty.vcf")), "No telephone numbers found in\r" + folder.File("empty.vcf"),
         ui::BoxKind::Information},
    };
    for (const auto& c : cases) {
        dialogs.messages.clear();
        // Nothing is queued for the cancel case, so the dialog returns an empty name.
        if (!c.chosen.isEmpty()) dialogs.openFileNames.push_back(c.chosen);
        Button("ImportVCardButton").click();
        if (c.message.empty()) {
            EXPECT_TRUE(dialogs.messages.empty());
        } else {
            ASSERT_EQ(dialogs.messages.size(), 1u) << c.message;
            EXPECT_EQ(dialogs.messages[0].text, c.message);
            EXPECT_EQ(dialogs.messages[0].kind, c.kind) << c.message;
        }
        EXPECT_EQ(Names(), "alice,bob,carol");
        EXPECT_EQ(SavedFile(), before);
    }
}

// The action hangs on the grid and stays hidden until a callback to show calls is set. It is
// enabled only while the selected entry has a number, and triggering it passes that number to the
// callback.
TEST_F(PhoneBookWindowTest, CallsWithThisNumberHandsOverTheSelectedEntrysNumber) {
    WriteBook(kDesignedLayout, {{"carol", "333"}, {"nobody", ""}});
    TForm5& book = OpenShown();
    auto* action = Grid().findChild<QAction*>(QStringLiteral("CallsWithNumberAction"));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(Grid().actions().contains(action));
    EXPECT_FALSE(action->isVisible());  // nobody to show the calls

    std::vector<std::string> shown;
    book.SetShowCallsWithNumber([&](const std::string& number) { shown.push_back(number); });
    EXPECT_TRUE(action->isVisible());
    EXPECT_FALSE(action->isEnabled());  // no entry selected yet
    ClickCell(2);
    EXPECT_FALSE(action->isEnabled());  // an entry without a number
    ClickCell(1);
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    EXPECT_EQ(shown, std::vector<std::string>{"333"});
}

}  // namespace
