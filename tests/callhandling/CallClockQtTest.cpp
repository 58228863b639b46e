// The system clock's texts. Run under LC_ALL=C.UTF-8 (set by the test's
// registration), which is what the rows below pin.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include <QDateTime>
#include <QLocale>

#include "app/main/calls/CallClockQt.h"

namespace {

TEST(TimeFormatWithoutZone, TakesOutTheZoneAndWhatSeparatedIt) {
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {
        {"HH:mm:ss t", "HH:mm:ss"},
        {"h:mm:ss AP t", "h:mm:ss AP"},
        {"h:mm:ss AP, t", "h:mm:ss AP"},
        {"HH:mm:ss (t)", "HH:mm:ss"},
        {"APh:mm:ss [t]", "APh:mm:ss"},
        {"t HH:mm:ss", "HH:mm:ss"},
        {"t APh:mm:ss", "APh:mm:ss"},
        {"'Klock' H.mm:ss (t)", "'Klock' H.mm:ss"},
        {"HH.mm:ss 'h' t", "HH.mm:ss 'h'"},
        {"H-'a' 'horo' 'kaj' m:ss t", "H-'a' 'horo' 'kaj' m:ss"},
        {"HH:mm:ss 'at' t", "HH:mm:ss 'at'"},  // a quoted t is text
        {"HH:mm:ss", "HH:mm:ss"},
        {"HH:mm:ss tttt", "HH:mm:ss"},
        {"t", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeFormatWithoutZone(QString::fromUtf8(c.format)).toStdString(), c.expected) << c.format;
    }
}

// The zone field is outside quotes; what is left must not begin or end with
// a separator or keep empty brackets, in any locale Qt knows.
TEST(TimeFormatWithoutZone, EveryLocalesLongTimeFormat) {
    const auto locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    ASSERT_FALSE(locales.isEmpty());
    for (const QLocale& locale : locales) {
        const QString format = locale.timeFormat(QLocale::LongFormat);
        const QString stripped = TimeFormatWithoutZone(format);
        SCOPED_TRACE(format.toStdString());
        bool quoted = false;
        for (const QChar c : stripped) {
            if (c == u'\'') quoted = !quoted;
            EXPECT_FALSE(!quoted && c == u't');
        }
        ASSERT_FALSE(stripped.isEmpty());
        EXPECT_FALSE(stripped.front().isSpace() || stripped.back().isSpace() || stripped.back() == u',');
        EXPECT_FALSE(stripped.contains(u"()") || stripped.contains(u"[]"));
        EXPECT_TRUE(stripped.contains(u's'));  // the seconds stay
    }
}

TEST(CallClockQt, RowTextsUnderTheCLocale) {
    ASSERT_EQ(QLocale::system().name(), "C") << "run with LC_ALL=C.UTF-8";
    CallClockQt clock;
    const auto steadyMs = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const std::int64_t steadyBefore = steadyMs();
    const CallMoment moment = clock.Now();
    const std::int64_t steadyAfter = steadyMs();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    EXPECT_GE(moment.milliseconds, before);
    EXPECT_LE(moment.milliseconds, after);
    // Calls are timed on the monotonic clock.
    EXPECT_GE(moment.steadyMilliseconds, steadyBefore);
    EXPECT_LE(moment.steadyMilliseconds, steadyAfter);

    // "15 Dec 2026" and "06:01:10": no time zone, 24-hour clock.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(moment.milliseconds);
    EXPECT_EQ(moment.date, at.toString(u"d MMM yyyy").toStdString());
    EXPECT_EQ(moment.time, at.toString(u"HH:mm:ss").toStdString());
}

}  // namespace

namespace {

// A row's time text read back to its minute, as the row was written.
TEST(CallClockQt, MinuteOfDayReadsBackTheRowsTime) {
    CallClockQt clock;
    const CallMoment written = clock.At({2026, 12, 17, 21, 7});
    EXPECT_EQ(clock.MinuteOfDay(written.time), 21 * 60 + 7);
    EXPECT_EQ(clock.MinuteOfDay("not a time"), std::nullopt);
    EXPECT_EQ(clock.MinuteOfDay(""), std::nullopt);
}

}  // namespace
