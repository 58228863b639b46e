#pragma once
// The text of a list file: its encoding and its lines.
//
// A list file is UTF-8 when its bytes are valid UTF-8 (a byte-order mark at
// the start is allowed) and Windows-1252 otherwise, the form older editors
// save in. The program's own texts are Windows-1252, so a UTF-8 line is
// turned into that, a character the code page lacks becoming '?'.

#include <string>
#include <string_view>
#include <vector>

enum class ListEncoding { Utf8, Windows1252 };

ListEncoding DetectListEncoding(std::string_view bytes);

// One line of the file: where its text starts and ends (without CR LF or
// LF) and where the next line starts.
struct ListLine {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t next = 0;
};

// The lines of the file, split at LF; a CR before the LF belongs to the line
// break. A line break at the very end makes no empty last line. UTF-8
// byte-order marks are not part of the line they begin: not only of the
// first, so that removing a line (which leaves its marks to the next one)
// never changes what another line holds.
std::vector<ListLine> SplitListLines(std::string_view bytes);

// A line's bytes as the program's text (Windows-1252).
std::string DecodeListLine(std::string_view line, ListEncoding encoding);

// The program's text as bytes for a file in this encoding.
std::string EncodeListText(std::string_view text, ListEncoding encoding);

// A label as one line of text: control characters become spaces, and the
// spaces and TABs around it go.
std::string CleanListLabel(std::string_view label);

// "\r\n" when the file's first line ends so, else "\n".
std::string_view LineBreakOf(std::string_view bytes);
