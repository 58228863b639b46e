#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/phonebook/PhoneBookRow.h"

// The comma-text encoding of one line of phonebook.log.
//
// Writing: fields joined by single commas. A field that holds a comma, a
// double quote, a space or a byte 0x01-0x1F is enclosed in double quotes with
// its inner double quotes doubled; any other field is written as it is, an
// empty one as nothing. A line of exactly one empty field is written as "".
std::string WriteCommaText(const std::vector<std::string>& fields);
// One field as WriteCommaText writes it, appended to `out`.
void AppendCommaField(std::string& out, std::string_view field);
// The number of bytes AppendCommaField appends for `field`.
std::size_t CommaFieldSize(std::string_view field);
void AppendCommaText(std::string& out, const std::vector<std::string>& fields);
void AppendCommaText(std::string& out, const PhoneBookRow& row);

// Reading: blanks (bytes 0x01-0x20) around fields are skipped; a field that
// starts with a double quote runs to the next double quote that is not
// doubled, each doubled pair reading as one; any other field runs up to a
// comma or a byte 0x00-0x20 (so an unquoted blank also separates fields). A
// comma that is the last byte of the line adds one empty field. A quoted field
// whose closing quote is missing takes the rest of the line.
std::vector<std::string> ReadCommaText(std::string_view line);
// The same fields as views: into `line` where a field is its own bytes, else
// into `decoded` (a quoted field with doubled quotes). Both buffers are
// reused from line to line; the views last until the next call.
void ReadCommaFields(std::string_view line, std::string& decoded, std::vector<std::string_view>& fields);
