/*
 * Converts between the program's Windows-1252 bytes and Qt's UTF-16 strings, and turns CR line
 * breaks into ones a Qt label shows.
 */
#include "app/windows/QtText.h"

#include "platform/objectmodel/Cp1252.h"

QString ToQString(std::string_view cp1252) {
    const std::u16string wide = automation::Cp1252ToUtf16(cp1252);
    return QString(reinterpret_cast<const QChar*>(wide.data()), static_cast<qsizetype>(wide.size()));
}

std::string FromQString(const QString& text) {
    return automation::Utf16ToCp1252(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                         static_cast<std::size_t>(text.size())));
}

QString MessageText(std::string_view cp1252) {
    QString text = ToQString(cp1252);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // CR LF pairs become LF first; any lone CR left then becomes LF, so a pair gives one break,
    // not two.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}
