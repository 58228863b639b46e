#pragma once
// Turning the value of a vCard property into the program's text.

#include <string>
#include <string_view>

// Decodes quoted-printable: "=XX" is a byte, "=" at the end of a line joins
// it to the next; a malformed "=" stays as it is.
std::string DecodeQuotedPrintable(std::string_view text);

// Text in `charset` (UTF-8 when empty; ISO-8859-1, Windows-1252 and US-ASCII
// are known too) as Windows-1252. A character the code page lacks becomes
// its plain letter (Ł gives L, ș gives s) or '?'; combining accents are
// dropped. Text that is not valid UTF-8 is taken as Windows-1252 already, as
// old programs wrote it without saying so.
std::string ToProgramText(std::string_view text, std::string_view charset);
