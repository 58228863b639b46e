#pragma once
// The program's texts are Windows-1252 bytes; Qt widgets take QString. Both
// directions go through the code page table of the object model, so every
// byte value survives the trip.
#include <QString>
#include <string>
#include <string_view>

QString ToQString(std::string_view cp1252);
std::string FromQString(const QString& text);

// A message text for a box: the program's line break in messages is CR,
// which a Qt label does not break on.
QString MessageText(std::string_view cp1252);
