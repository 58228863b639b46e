#pragma once
// The time format that calls.log's time cells are written and read with.
#include <QString>

// `format` (a QDateTime time format) without its time-zone field ("t"), the
// brackets around it, and the blanks or comma that separated it from the
// rest. Quoted text is left alone.
QString TimeFormatWithoutZone(const QString& format);
