// Date and time cells read back in the formats the program writes them in.

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>
#include <QTime>

#include "app/lineserver/CallTimeReaderQt.h"
#include "app/files/LocaleTimeFormat.h"
#include "platform/objectmodel/Cp1252.h"

namespace {

// Re-encodes Qt's UTF-16 text as Windows-1252 bytes, the form the reader is given.
std::string ToCp1252(const QString& text) {
    return automation::Utf16ToCp1252(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
}

// Each locale writes the date in its short format and the time in its long format without the
// zone. Reading back must drop only the seconds, giving 21:05, for every locale including "C".
TEST(CallTimeReaderQt, ReadsBackWhatTheLocaleWrites) {
    const QDate date(2026, 3, 7);
    const QTime time(21, 5, 42);
    for (const char* name : {"en_US", "en_GB", "de_DE", "fr_FR", "ru_RU", "C"}) {
        const QLocale locale(QString::fromLatin1(name));
        const std::string dateCell = ToCp1252(locale.toString(date, QLocale::ShortFormat));
        const std::string timeCell =
            ToCp1252(locale.toString(time, TimeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat))));
        const auto read = LocaleCallTimeReader(locale, 2026)(dateCell, timeCell);
        ASSERT_TRUE(read) << name << ": " << dateCell << " " << timeCell;
        EXPECT_EQ(*read, (LineCallTime{2026, 3, 7, 21, 5})) << name << ": " << dateCell << " " << timeCell;
    }
}

// With 2026 as the reference year, two-digit years up to ten ahead stay in this century and later
// ones go back a century: 36 gives 2036, 37 gives 1937, 99 gives 1999.
TEST(CallTimeReaderQt, TwoDigitYearsAndUnreadableCells) {
    const QLocale us(QStringLiteral("en_US"));
    const auto reader = LocaleCallTimeReader(us, 2026);
    const std::string time = ToCp1252(us.toString(QTime(9, 30), TimeFormatWithoutZone(us.timeFormat(QLocale::LongFormat))));
    // Skipped where the short format prints four-digit years, since the cells below use two.
    if (us.dateFormat(QLocale::ShortFormat).contains(QStringLiteral("yyyy"))) GTEST_SKIP() << "four-digit years here";
    EXPECT_EQ(reader("3/7/26", time)->year, 2026);
    EXPECT_EQ(reader("3/7/36", time)->year, 2036);
    EXPECT_EQ(reader("3/7/37", time)->year, 1937);
    EXPECT_EQ(reader("12/31/99", time)->year, 1999);
    // Month 13 with day 45 is refused, as are an empty date and a time not in the locale's format.
    EXPECT_FALSE(reader("13/45/26", time));
    EXPECT_FALSE(reader("", time));
    EXPECT_FALSE(reader("3/7/26", "noon"));
}

}  // namespace
