// The General setup window, the caller pop-up and the About box.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest/QTest>

#include "app/windows/AboutBox.h"
#include "app/windows/CallerPopup.h"
#include "app/windows/GeneralSetup.h"
#include "app/windows/LinkLabel.h"
#include "tests/widgets/RecordingDialogs.h"

namespace {

// The expected tab order runs through the six boxes with the prefix edit between the fourth and
// fifth box.
TEST(GeneralSetup, ControlsInOrderWithTheirTexts) {
    TGeneral window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("General Setup"));
    const QList<QWidget*> order{window.CheckBox1, window.CheckBox2, window.CheckBox3, window.CheckBox4,
                                window.Edit1,     window.CheckBox5, window.CheckBox6};
    // The tab order: the next widget in the focus chain that takes the Tab key.
    auto nextTabStop = [](QWidget* from) {
        // Walks the focus chain past widgets without Tab focus; if none is found it comes back to
        // `from`, so a broken chain fails the check instead of looping forever.
        QWidget* next = from->nextInFocusChain();
        while (next != from && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
        return next;
    };
    // Checks each neighbouring pair; `i` in the message names the widget whose successor is wrong.
    for (int i = 0; i + 1 < order.size(); ++i) EXPECT_EQ(nextTabStop(order[i]), order[i + 1]) << i;
    EXPECT_EQ(window.CheckBox1->text(), QStringLiteral("Close (X) on main screen sends program to taskbar."));
    EXPECT_EQ(window.CheckBox2->text(), QStringLiteral("Enable Caller Pop-up"));
    EXPECT_EQ(window.CheckBox3->text(), QStringLiteral("Switch Parallel Port"));
    EXPECT_EQ(window.CheckBox4->text(), QStringLiteral("Prefix used on outgoing calls"));
    EXPECT_EQ(window.CheckBox5->text(), QStringLiteral("Place the Prefix in brackets, in call log."));
    EXPECT_EQ(window.CheckBox6->text(), QStringLiteral("Mute Sound when handset is picked up. (Master Volume)"));
    QStringList notes;
    // Collects the text of every label in the window, so the notes are found whatever their order.
    for (const QLabel* label : window.findChildren<QLabel*>()) notes << label->text();
    EXPECT_TRUE(notes.contains(QStringLiteral("Press F11 before  clicking X to close the program.")));
    EXPECT_TRUE(notes.contains(QStringLiteral("is checked for outgoing call name check..")));
}

TEST(GeneralSetup, EveryChangeGoesToTheSettingsAtOnceAndEachShowingStartsFromThem) {
    // The owner's settings: what the window is given before each showing,
    // and where every change it hands back goes.
    GeneralChoices settings;
    // Popup set and a prefix number given, so the first showing must reflect values that differ
    // from the defaults.
    settings.Popup = true;
    settings.PrefixNumber = "18866";
    TGeneral window;
    int handedBack = 0;
    // Each change the window hands back replaces the whole settings value and is counted, so the
    // test sees both what went out and how often.
    window.changed = [&](const GeneralChoices& changed) {
        settings = changed;
        ++handedBack;
    };
    window.SetChoices(settings);
    window.show();
    EXPECT_TRUE(window.CheckBox2->isChecked());
    EXPECT_EQ(window.Edit1->text(), QStringLiteral("18866"));
    // Showing changes nothing: the value given is the value held.
    EXPECT_EQ(handedBack, 0);
    // Choices() must equal exactly what SetChoices was given, field by field.
    EXPECT_EQ(window.Choices(), settings);

    // Pairs each check box with a pointer to the member it controls, so one loop can click every
    // box and read its field.
    const struct {
        QCheckBox* box;
        bool GeneralChoices::*field;
    } boxes[] = {{window.CheckBox1, &GeneralChoices::AllowCloseX}, {window.CheckBox2, &GeneralChoices::Popup},
                 {window.CheckBox3, &GeneralChoices::SwitchPar},   {window.CheckBox4, &GeneralChoices::Prefix},
                 {window.CheckBox5, &GeneralChoices::PrefixBracket}, {window.CheckBox6, &GeneralChoices::MuteSound}};
    for (const auto& b : boxes) {
        const bool before = settings.*(b.field);
        // Clicks near the left edge at half the height, then expects the matching field to have
        // flipped at once through the callback, with no OK step.
        QTest::mouseClick(b.box, Qt::LeftButton, {}, QPoint(4, b.box->height() / 2));
        EXPECT_NE(settings.*(b.field), before) << b.box->text().toStdString();
    }
    // Clearing the edit already hands back the empty prefix.
    window.Edit1->clear();
    EXPECT_EQ(settings.PrefixNumber, "");
    // keyClicks types one character at a time; the field ends as the whole typed text, space
    // included.
    QTest::keyClicks(window.Edit1, QStringLiteral("9 x"));
    EXPECT_EQ(settings.PrefixNumber, "9 x");

    // Closed and shown again after the settings changed elsewhere.
    window.hide();
    settings.AllowCloseX = false;
    settings.PrefixNumber = "44";
    handedBack = 0;
    // SetChoices after the window is hidden must refill the controls without calling `changed`,
    // which is why handedBack stays 0.
    window.SetChoices(settings);
    window.show();
    EXPECT_FALSE(window.CheckBox1->isChecked());
    EXPECT_EQ(window.Edit1->text(), QStringLiteral("44"));
    EXPECT_EQ(settings.PrefixNumber, "44");
    EXPECT_EQ(handedBack, 0);
}

TEST(CallerPopup, FixedAlwaysOnTopAndClosesItselfAfterTwentySeconds) {
    TForm11 popup;
    EXPECT_EQ(popup.windowTitle(), QStringLiteral("Call..."));
    EXPECT_TRUE(popup.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(popup.size(), QSize(452, 185));
    // Equal minimum and maximum sizes mean the user cannot resize the pop-up.
    EXPECT_EQ(popup.minimumSize(), popup.maximumSize());
    EXPECT_EQ(popup.Timer1.interval(), 20000);
    EXPECT_TRUE(popup.Timer1.isSingleShot());

    // Shown modally without waiting: while it shows a second call only
    // changes the texts, and the timer's end closes it (shortened here from
    // its 20 seconds).
    popup.Timer1.setInterval(200);
    bool secondCallReturned = false;
    // Runs once the event loop turns while the pop-up is up. A second ShowCaller must return and
    // only replace the texts.
    QTimer::singleShot(0, &popup, [&] {
        EXPECT_TRUE(popup.isVisible());
        EXPECT_TRUE(popup.Timer1.isActive());
        popup.ShowCaller("Ann", "Ann", "0123", "<b>Acme</b>");
        secondCallReturned = true;
        EXPECT_EQ(popup.windowTitle(), QStringLiteral("Ann"));
        EXPECT_EQ(popup.Label6->text(), QStringLiteral("<b>Acme</b>"));
        // Plain text format means the company's markup shows as typed and is not rendered as bold.
        EXPECT_EQ(popup.Label6->textFormat(), Qt::PlainText);
    });
    popup.ShowCaller("0999", "Unknown Caller", "0999", "Unknown Company");
    EXPECT_TRUE(popup.isVisible());
    EXPECT_TRUE(popup.isModal());
    // Spins the event loop for up to 5000 ms; the shortened 200 ms timer closes the pop-up well
    // within that.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup.isVisible(); }, 5000));
    EXPECT_TRUE(secondCallReturned);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_FALSE(popup.Timer1.isActive());
}

TEST(CallerPopup, ClosedByTheUserItStopsItsTimerAndALongTextNeverGrowsIt) {
    TForm11 popup;
    // A 300-character name checks that long texts are cut off by the label rather than widening
    // the window.
    popup.ShowCaller(std::string(300, 'N'), std::string(300, 'N'), "1", "C");
    popup.close();
    EXPECT_FALSE(popup.Timer1.isActive());
    EXPECT_EQ(popup.size(), QSize(452, 185));
    // The name label's right edge stays inside the window's width.
    EXPECT_LE(popup.Label3->geometry().right(), popup.width());
}

TEST(LinkLabel, ALinkNothingCouldOpenIsReported) {
    // The desktop's handlers for test schemes: one that takes the address
    // (a signal, so no page is loaded) and one that cannot be called, for
    // which openUrl reports failure as it does when no browser is there.
    QTextBrowser opens;
    QList<QUrl> opened;
    QObject::connect(&opens, &QTextBrowser::anchorClicked, [&](const QUrl& url) { opened << url; });
    QObject fails;
    // setUrlHandler routes a scheme to the named slot; anchorClicked takes the URL, so opening is
    // recorded without loading anything.
    QDesktopServices::setUrlHandler(QStringLiteral("brisa-opens"), &opens, "anchorClicked");
    // The slot does not exist, so openUrl fails for this scheme.
    QDesktopServices::setUrlHandler(QStringLiteral("brisa-fails"), &fails, "noSuchSlot");

    const struct {
        const char* url;
        bool opens;
    } cases[] = {
        {"brisa-opens://example.invalid/page", true},
        {"brisa-fails://example.invalid/page", false},
        {"http://[", false},  // not an address at all
    };
    for (const auto& c : cases) {
        // A fresh recorder for each case, so the message count covers only that case.
        RecordingDialogs dialogs;
        opened.clear();
        LinkLabel label;
        label.SetLink(QStringLiteral("Home page"), QString::fromLatin1(c.url));
        // Emitting the signal stands in for the user clicking the link.
        emit label.linkActivated(label.Url());
        if (c.opens) {
            EXPECT_EQ(opened, QList<QUrl>{QUrl(QString::fromLatin1(c.url))}) << c.url;
            EXPECT_TRUE(dialogs.messages.empty()) << c.url;
        } else {
            // ASSERT ends the test here, so messages[0] below is only read when exactly one box
            // was shown.
            ASSERT_EQ(dialogs.messages.size(), 1u) << c.url;
            EXPECT_EQ(dialogs.messages[0].kind, ui::BoxKind::Warning);
            EXPECT_EQ(dialogs.messages[0].shownText,
                      QStringLiteral("No web browser could be opened to show this address:\n") + QString::fromLatin1(c.url));
        }
    }
    // Removes the handlers so that they do not reach into later tests in the same program.
    QDesktopServices::unsetUrlHandler(QStringLiteral("brisa-opens"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("brisa-fails"));
}

TEST(AboutBox, ShowsTheProductAndVersion) {
    TAboutBox box;
    QStringList texts;
    for (const QLabel* label : box.findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Brisa Ringlore XP")));
    EXPECT_TRUE(texts.contains(QStringLiteral("V1.5h XP")));
    for (const QLabel* label : box.findChildren<QLabel*>())
        if (label->text() == QStringLiteral("V1.5h XP")) {
            // Only the version label is checked for bold.
            EXPECT_TRUE(label->font().bold());
        }
}

}  // namespace
