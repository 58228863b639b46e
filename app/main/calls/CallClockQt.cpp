/*
 * Turns the current moment, or a given local minute, into the texts a call row shows, using the
 * system locale's short date format and its long time format with the zone part removed, converted
 * from UTF-16 to Windows-1252. MinuteOfDay parses with that same zone-less format, so a time text
 * written here reads back.
 */
#include "app/main/calls/CallClockQt.h"

#include <chrono>
#include <cstdint>

#include <QDateTime>

#include "app/files/LocaleTimeFormat.h"
#include "platform/objectmodel/Cp1252.h"

namespace {

std::string ToCp1252(const QString& text) {
    return automation::Utf16ToCp1252(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
}

// Both of its callers get date and time texts from the same QDateTime, so they always describe one
// instant.
CallMoment MomentOf(const QDateTime& now, std::int64_t steadyMilliseconds) {
    const QLocale locale = QLocale::system();
    const QString timeFormat = TimeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat));
    return CallMoment{ToCp1252(locale.toString(now.date(), QLocale::ShortFormat)),
                      ToCp1252(locale.toString(now.time(), timeFormat)), now.toMSecsSinceEpoch(),
                      steadyMilliseconds};
}

}  // namespace

CallMoment CallClockQt::Now() {
    const auto steady = std::chrono::steady_clock::now().time_since_epoch();
    return MomentOf(QDateTime::currentDateTime(),
                    std::chrono::duration_cast<std::chrono::milliseconds>(steady).count());
}

CallMoment CallClockQt::At(const CalendarMinute& m) {
    // A calendar minute has no monotonic reading, so the steady count is 0.
    return MomentOf(QDateTime(QDate(m.year, m.month, m.day), QTime(m.hour, m.minute)), 0);
}

CalendarMinute CallClockQt::NowMinute() {
    const QDateTime now = QDateTime::currentDateTime();
    return {now.date().year(), now.date().month(), now.date().day(), now.time().hour(), now.time().minute()};
}

std::optional<int> CallClockQt::MinuteOfDay(const std::string& timeText) {
    const std::u16string text = automation::Cp1252ToUtf16(timeText);
    const QLocale locale = QLocale::system();
    const QTime time = locale.toTime(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())),
                                     TimeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat)));
    if (!time.isValid()) return std::nullopt;
    // Seconds are dropped: a text such as 14:05:30 gives 14 * 60 + 5 = 845.
    return time.hour() * 60 + time.minute();
}
