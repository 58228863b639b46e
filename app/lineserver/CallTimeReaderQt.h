#pragma once
// Reading a row's date and time cells back with the locale's formats, the
// ones the program writes them in: the short date format, and the long time
// format without its time-zone part.

#include <QLocale>

#include "app/lineserver/CallLogHistory.h"

// A two-digit year is taken in the century that puts it at most ten years
// after currentYear.
CallTimeReader LocaleCallTimeReader(const QLocale& locale, int currentYear);
// The system locale and this year.
CallTimeReader SystemCallTimeReader();
