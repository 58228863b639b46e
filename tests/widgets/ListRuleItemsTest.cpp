// "Block this Number…" and "Allow this Number…" on the rows of the call log
// and the phone book, and the dialog that asks for the rule's label.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>
#include <utility>
#include <vector>

#include "app/calllog/CallLogWindow.h"
#include "app/windows/ListRuleDialog.h"
#include "tests/widgets/BookFixture.h"

namespace {

using Request = std::pair<ListKind, std::string>;

// Looks up a context action by object name among the grid's children. It returns null when no such
// child exists, so each test asserts on the result before using it.
QAction* Item(QWidget& grid, const char* name) { return grid.findChild<QAction*>(QString::fromLatin1(name)); }

// The call-log window offers the two items only once a list-rule callback is set. They stay
// disabled until a row with a real number is current. The context action and the button both pass
// that row's number to the callback, exactly as the grid shows it.
TEST(ListRuleItems, OnTheCallLogTheyHandOverTheRowsNumberAndOnlyARealNumber) {
    testsupport::TempFolder folder;
    // Tab-separated log with a header line and two calls: a named caller's number, then a withheld
    // call whose number field is text rather than digits.
    folder.Write("calls.log", "DATE\tTIME\tCALL\tNUMBER\tNAME\tCOMPANY\tDIRECTORY NAME\tCALL DURATION\t\t\r\n"
                              "01/02/2024\t10:00:00\tIN\t01632 960333\tAnn Lee\t\t\t\t\t\r\n"
                              "01/02/2024\t09:00:00\tIN\tNumber Withheld\t\t\t\t\t\t\r\n");
    CallLogStore store(folder.Path());
    TForm4 window(store);
    auto& grid = *window.findChild<QTableView*>(QStringLiteral("StringAlignGrid1"));
    QAction* block = Item(grid, "BlockAction");
    QAction* allow = Item(grid, "AllowAction");
    auto* blockButton = window.findChild<QPushButton*>(QStringLiteral("BlockButton"));
    auto* allowButton = window.findChild<QPushButton*>(QStringLiteral("AllowButton"));
    ASSERT_TRUE(block && allow && blockButton && allowButton);
    // The window must be shown, or isVisible on the buttons would be false whatever the window
    // decides.
    window.show();
    // Nobody keeps the lists: nothing is offered.
    EXPECT_FALSE(block->isVisible());
    EXPECT_FALSE(blockButton->isVisible());

    std::vector<Request> requests;
    // Setting the callback is what makes the items appear; with no callback they stay hidden, as
    // checked just above.
    window.SetListRuleRequest([&](ListKind kind, const std::string& number) { requests.emplace_back(kind, number); });
    EXPECT_TRUE(block->isVisible());
    EXPECT_TRUE(allowButton->isVisible());
    EXPECT_FALSE(block->isEnabled());  // no row yet

    // Row 1 holds "Number Withheld", which has no digits, so neither list item may be offered for
    // it.
    grid.setCurrentIndex(grid.model()->index(1, 0));  // the withheld call
    for (const QAction* action : {block, allow}) EXPECT_FALSE(action->isEnabled());
    EXPECT_FALSE(blockButton->isEnabled());

    // Making any cell of row 0 current is enough; column 3 is the number column.
    grid.setCurrentIndex(grid.model()->index(0, 3));
    ASSERT_TRUE(block->isEnabled());
    // Both requests carry "01632 960333" with its space, so the window hands over the displayed
    // text unchanged.
    block->trigger();
    allowButton->click();
    EXPECT_EQ(requests, (std::vector<Request>{{ListKind::Block, "01632 960333"}, {ListKind::Allow, "01632 960333"}}));
}

// An empty subclass, so the phone-book tests get their own fixture name in the test output.
struct ListRuleBookTest : BookFixture {};

// The phone book behaves like the call log: hidden items until a callback is set, disabled on an
// entry with an empty number, and the selected entry's number handed over.
TEST_F(ListRuleBookTest, OnThePhoneBookTheyHandOverTheSelectedEntrysNumber) {
    WriteBook(kDesignedLayout, {{"carol", "01632 960333"}, {"nobody", ""}});
    TForm5& book = OpenShown();
    QAction* block = Item(Grid(), "BlockAction");
    QAction* allow = Item(Grid(), "AllowAction");
    ASSERT_TRUE(block && allow);
    // The action sits in the grid's own action list, not only among its children.
    EXPECT_TRUE(Grid().actions().contains(block));
    EXPECT_FALSE(block->isVisible());

    std::vector<Request> requests;
    book.SetListRuleRequest([&](ListKind kind, const std::string& number) { requests.emplace_back(kind, number); });
    EXPECT_TRUE(allow->isVisible());
    ClickCell(2);
    EXPECT_FALSE(block->isEnabled());  // an entry without a number
    ClickCell(1);
    ASSERT_TRUE(block->isEnabled());
    allow->trigger();
    EXPECT_EQ(requests, (std::vector<Request>{{ListKind::Allow, "01632 960333"}}));
}

// The dialog, answered by the test once it is up.
std::optional<std::string> Answer(ListKind kind, bool bookNamesIt, const QString& typed, bool add,
                                  bool* noteShown = nullptr) {
    // AskListRuleLabel blocks in the dialog's modal loop. A zero-delay timer therefore runs only
    // once that loop is turning and the dialog is the active modal widget, and the lambda plays
    // the user.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<ListRuleDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->NumberText->text(), QStringLiteral("01632 960333"));
        // The note counts as shown only if the dialog created it and it is visible.
        if (noteShown) *noteShown = dialog->BookNote != nullptr && dialog->BookNote->isVisible();
        QTest::keyClicks(dialog->LabelEdit, typed);
        // Return accepts the dialog (add); Escape cancels it, which should make AskListRuleLabel
        // return nullopt.
        if (add) {
            QTest::keyClick(dialog->LabelEdit, Qt::Key_Return);
        } else {
            QTest::keyClick(dialog->LabelEdit, Qt::Key_Escape);
        }
    });
    return AskListRuleLabel(nullptr, kind, "01632 960333", bookNamesIt);
}

// Typed text is trimmed (" Survey " gives "Survey"). An empty label is an empty string, not a
// cancel. The phone-book note shows only when blocking a number the book names. Escape yields
// nullopt.
TEST(ListRuleDialog, AsksForAnOptionalLabelAndSaysWhenThePhoneBookWins) {
    bool noteShown = false;
    EXPECT_EQ(Answer(ListKind::Block, true, QStringLiteral("  Survey "), true, &noteShown), "Survey");
    EXPECT_TRUE(noteShown);
    EXPECT_EQ(Answer(ListKind::Block, false, QString(), true, &noteShown), "");
    EXPECT_FALSE(noteShown);
    // Allowing a number the book names needs no warning: it rings either way.
    EXPECT_EQ(Answer(ListKind::Allow, true, QStringLiteral("Doctor"), true, &noteShown), "Doctor");
    EXPECT_FALSE(noteShown);
    EXPECT_EQ(Answer(ListKind::Block, false, QStringLiteral("Survey"), false), std::nullopt);

    // Built without exec, only to check that the kind sets the title and the accelerated button
    // text.
    const ListRuleDialog block(ListKind::Block, "01632 960333", false);
    EXPECT_EQ(block.windowTitle(), QStringLiteral("Block this Number"));
    EXPECT_EQ(block.AddButton->text(), QStringLiteral("&Block"));
}

}  // namespace
