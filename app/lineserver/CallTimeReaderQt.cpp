/*
 * Builds CallTimeReader functions that parse a row's date and time cells with a QLocale's formats.
 * The cells are converted from Windows-1252 first, and a two-digit year is moved forward into a
 * later century.
 */
#include "app/lineserver/CallTimeReaderQt.h"

#include <QDate>
#include <QTime>

#include "app/files/LocaleTimeFormat.h"
#include "platform/objectmodel/Cp1252.h"

namespace {

QString FromCp1252(std::string_view bytes) {
    const std::u16string text = automation::Cp1252ToUtf16(bytes);
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Qt reads "yy" as a year of the 1900s.
bool HasTwoDigitYear(const QString& format) { return !format.contains(u"yyyy") && format.contains(u"yy"); }

}  // namespace

CallTimeReader LocaleCallTimeReader(const QLocale& locale, int currentYear) {
    const QString dateFormat = locale.dateFormat(QLocale::ShortFormat);
    const QString timeFormat = TimeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat));
    const bool twoDigitYear = HasTwoDigitYear(dateFormat);
    // The formats are worked out once and captured by value, so each call of the reader only
    // parses.
    return [locale, dateFormat, timeFormat, twoDigitYear, currentYear](
               std::string_view dateCell, std::string_view timeCell) -> std::optional<LineCallTime> {
        const QDate date = locale.toDate(FromCp1252(dateCell), dateFormat);
        const QTime time = locale.toTime(FromCp1252(timeCell), timeFormat);
        // If either cell fails to parse, the row is skipped.
        if (!date.isValid() || !time.isValid()) return std::nullopt;
        int year = date.year();
        if (twoDigitYear) {
            while (year + 100 <= currentYear + 10) year += 100;
        }
        return LineCallTime{year, date.month(), date.day(), time.hour(), time.minute()};
    };
}

CallTimeReader SystemCallTimeReader() { return LocaleCallTimeReader(QLocale::system(), QDate::currentDate().year()); }
