// The Blocking page of the Integrations window: the three switches of
// [Blocking] and both list files, edited in place.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <sys/stat.h>

#include "app/files/FileIo.h"
#include "app/integrations/IntegrationsWindow.h"
#include "app/integrations/RuleListEditor.h"
#include "tests/support/Files.h"

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

class BlockingPageTest : public ::testing::Test {
protected:
    // The initializer calls dir.File, which works only because dir is declared before file and
    // members are built in declaration order. The changed callback writes every edit to the file
    // at once, so a test can read the file right after a click.
    BlockingPageTest() : file(dir.File(kIntegrationsFileName)) {
        window.changed = [this](IntegrationKey key, const IntegrationSettings& settings) { file.Write(key, settings); };
    }

    // Loads the settings with their problems, then the list files from the folder, then shows the
    // page holding BlockList. Calling it again after hide, as the first test does, loads whatever
    // the file holds by then.
    void Open() {
        window.Load(file.ReadWithProblems());
        window.ShowLists(dir.Path());
        window.ShowPageOf(window.BlockList);
        window.show();
    }

    static void Click(QAbstractButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
    }

    // Each top-level row becomes "number|label", e.g. "01632960333|Survey"; a rule with no label
    // gives "0871*|".
    static QStringList Shown(const RuleListEditor& editor) {
        QStringList rows;
        for (int i = 0; i < editor.List->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = editor.List->topLevelItem(i);
            rows << item->text(0) + QLatin1Char('|') + item->text(1);
        }
        return rows;
    }

    static void Select(RuleListEditor& editor, int row) {
        editor.List->setCurrentItem(editor.List->topLevelItem(row));
    }

    testsupport::TempFolder dir;
    IntegrationsFile file;
    TIntegrations window;
};

TEST_F(BlockingPageTest, TheSwitchesComeFromTheFileAndEachClickIsWritten) {
    Open();
    EXPECT_TRUE(window.BlockingBox->isChecked());  // on by default
    EXPECT_FALSE(window.WithheldBox->isChecked());
    EXPECT_FALSE(window.UnavailableBox->isChecked());

    // Each entry ties a box to a pointer to its IntegrationSettings field; the loop reads the file
    // back and picks the field with .*, so each click is checked on disk. The master switch comes
    // last: once it is off the other two boxes are disabled and clicking them would change
    // nothing.
    const struct {
        QCheckBox* box;
        bool IntegrationSettings::*field;
        bool after;
    } clicks[] = {
        {window.WithheldBox, &IntegrationSettings::BlockingWithheld, true},
        {window.UnavailableBox, &IntegrationSettings::BlockingUnavailable, true},
        {window.BlockingBox, &IntegrationSettings::BlockingEnabled, false},
    };
    for (const auto& c : clicks) {
        Click(c.box);
        EXPECT_EQ(file.Read().*(c.field), c.after);
    }
    EXPECT_NE(ReadFile(file.Path()).find("[Blocking]"), std::string::npos);
    // Switched off, the other two have nothing to say.
    EXPECT_FALSE(window.WithheldBox->isEnabled());
    EXPECT_FALSE(window.UnavailableBox->isEnabled());

    window.hide();
    // Unavailable is absent from this file, so it takes its default of off.
    WriteFile(file.Path(), "[Blocking]\r\nEnabled=1\r\nWithheld=1\r\n");
    Open();
    EXPECT_TRUE(window.BlockingBox->isChecked());
    EXPECT_TRUE(window.WithheldBox->isChecked());
    EXPECT_TRUE(window.WithheldBox->isEnabled());
    EXPECT_FALSE(window.UnavailableBox->isChecked());
}

TEST_F(BlockingPageTest, TheListsShowTheirRulesAndEditingKeepsEveryOtherLine) {
    const std::string blockFile = dir.File("blocklist.txt");
    // Four lines: a comment, a rule with a label after a TAB, a line that is no rule, and a
    // wildcard rule. Only the two rules become rows, and the note names the third line as skipped.
    WriteFile(blockFile, "# nuisance\r\n01632 960333\tSurvey\r\nnot a rule\r\n0871*\r\n");
    Open();
    EXPECT_EQ(Shown(*window.BlockList), (QStringList{"01632960333|Survey", "0871*|"}));
    EXPECT_TRUE(window.BlockList->Note->isVisibleTo(&window));
    EXPECT_TRUE(window.BlockList->Note->text().startsWith(QStringLiteral("Line 3 is skipped")))
        << window.BlockList->Note->text().toStdString();
    EXPECT_TRUE(Shown(*window.AllowList).isEmpty());
    EXPECT_FALSE(window.BlockList->RemoveButton->isEnabled());  // nothing chosen yet

    // Add, with Enter in the label field (which does not close the window).
    window.BlockList->NumberEdit->setText(QStringLiteral("07700 900555"));
    window.BlockList->LabelEdit->setText(QStringLiteral("Sales"));
    // Enter in the label field adds the rule: the file gains one line at its end, number as typed
    // and label after a TAB, while the row shows the number without its blank and the number field
    // is emptied.
    QTest::keyClick(window.BlockList->LabelEdit, Qt::Key_Return);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(ReadFile(blockFile), "# nuisance\r\n01632 960333\tSurvey\r\nnot a rule\r\n0871*\r\n07700 900555\tSales\r\n");
    EXPECT_EQ(Shown(*window.BlockList).back(), QStringLiteral("07700900555|Sales"));
    EXPECT_TRUE(window.BlockList->NumberEdit->text().isEmpty());

    // Choosing a rule fills the fields; the label changes in place.
    Select(*window.BlockList, 0);
    EXPECT_EQ(window.BlockList->LabelEdit->text(), QStringLiteral("Survey"));
    // Changing the label rewrites only that rule's line; the comment and the skipped line stay as
    // they were.
    window.BlockList->LabelEdit->setText(QStringLiteral("Pollster"));
    Click(window.BlockList->ChangeLabelButton);
    EXPECT_EQ(ReadFile(blockFile), "# nuisance\r\n01632 960333\tPollster\r\nnot a rule\r\n0871*\r\n07700 900555\tSales\r\n");

    // Row 1 is "0871*", the fourth line of the file, because the comment and the skipped line have
    // no rows; removing it deletes exactly that file line.
    Select(*window.BlockList, 1);
    Click(window.BlockList->RemoveButton);
    EXPECT_EQ(ReadFile(blockFile), "# nuisance\r\n01632 960333\tPollster\r\nnot a rule\r\n07700 900555\tSales\r\n");
    EXPECT_EQ(Shown(*window.BlockList), (QStringList{"01632960333|Pollster", "07700900555|Sales"}));

    // Opening the page created no allow list; its first rule does.
    EXPECT_FALSE(PathExists(dir.File("allowlist.txt")));
    // The first rule creates allowlist.txt; with no label its line is the number alone, ended by a
    // bare LF.
    window.AllowList->NumberEdit->setText(QStringLiteral("01632 960111"));
    Click(window.AllowList->AddButton);
    EXPECT_EQ(ReadFile(dir.File("allowlist.txt")), "01632 960111\n");
}

TEST_F(BlockingPageTest, ANumberThatCannotBeARuleIsNamedAndNothingIsWritten) {
    Open();
    const struct {
        const char* typed;
        const char* sentenceStart;
    } refused[] = {
        {"01632 96O333", "\"01632 96O333\" cannot go on the list"},
        {"012*", "\"012*\" cannot go on the list."},
        {"+44 1632 960333", "\"+44 1632 960333\" cannot go on the list."},  // no country is set
    };
    // Each refused number leaves the note shown, keeps the text for mending and writes nothing, so
    // blocklist.txt is still absent after all three.
    for (const auto& r : refused) {
        window.BlockList->NumberEdit->setText(QString::fromLatin1(r.typed));
        Click(window.BlockList->AddButton);
        EXPECT_TRUE(window.BlockList->Note->isVisibleTo(&window)) << r.typed;
        EXPECT_TRUE(window.BlockList->Note->text().startsWith(QString::fromLatin1(r.sentenceStart)))
            << window.BlockList->Note->text().toStdString();
        EXPECT_EQ(window.BlockList->NumberEdit->text(), QString::fromLatin1(r.typed));  // kept to be mended
    }
    EXPECT_FALSE(PathExists(dir.File("blocklist.txt")));

    // Once the user sets a country, a rule with a country code is taken in
    // national form.
    window.CountryEdit->setText(QStringLiteral("GB"));
    // setText alone does not emit editingFinished, so the test emits it to have the window pass
    // the country to the changed callback and so into the file.
    emit window.CountryEdit->editingFinished();
    ASSERT_EQ(file.Read().NumbersCountry, "GB");
    // With GB set, the same "+44 1632 960333" refused above is taken and shown in national form.
    window.BlockList->NumberEdit->setText(QStringLiteral("+44 1632 960333"));
    Click(window.BlockList->AddButton);
    EXPECT_FALSE(window.BlockList->Note->isVisibleTo(&window));
    EXPECT_EQ(Shown(*window.BlockList), QStringList{"01632960333|"});
}

TEST_F(BlockingPageTest, ChoosingThePageReadsTheFilesAgain) {
    Open();
    EXPECT_TRUE(Shown(*window.AllowList).isEmpty());
    // The file changes after Open; only choosing the page again brings the new row in.
    WriteFile(dir.File("allowlist.txt"), "01632 960888\tSurgery\n");  // edited in a text editor
    window.PageList->setCurrentRow(0);
    window.ShowPageOf(window.AllowList);
    EXPECT_EQ(Shown(*window.AllowList), QStringList{"01632960888|Surgery"});
}

TEST_F(BlockingPageTest, AListThatCannotBeReadIsNamedAndNeverWritten) {
    // A folder in the file's place: it exists but cannot be read as a file.
    ASSERT_EQ(::mkdir(dir.File("allowlist.txt").c_str(), 0700), 0);
    Open();
    EXPECT_TRUE(window.AllowList->Note->isVisibleTo(&window));
    EXPECT_TRUE(window.AllowList->Note->text().contains(QStringLiteral("cannot be read")));
    // Only the unreadable list loses its Add button; the block list stays editable.
    EXPECT_FALSE(window.AllowList->AddButton->isEnabled());
    EXPECT_TRUE(window.BlockList->AddButton->isEnabled());
}

}  // namespace
