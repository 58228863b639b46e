#pragma once
// Text made fit for one cell or one line of what the program shows and
// stores: the bytes that could split it, or that show as nothing, become
// spaces. A text keeps its length, byte for byte.
#include <array>
#include <string>
#include <string_view>

enum class CellBytes {
    // Every control character: bytes 0x00 to 0x1F, 0x7F and the five bytes
    // that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D, which
    // stand for control characters). For text from the telephone line or
    // the phone book on its way to a grid cell, the window title, the pop-up
    // or a calls.log row: a TAB, CR or LF would split the row, and the others
    // show as nothing or as boxes.
    Controls,
    // TAB, CR, LF and NUL: a cell of a tab-separated file as it is written,
    // which must not split its row or end the file's text.
    Separators,
    // CR, LF and NUL only: a value of the settings file or a phone-book
    // field, which may hold a TAB or any other byte but must stay on its
    // line.
    LineBreaks,
};

// `text` with the bytes of `replaced` turned into spaces.
std::string CellText(std::string_view text, CellBytes replaced = CellBytes::Controls);

// The same, in place.
void MakeCellText(std::string& text, CellBytes replaced);

// What each byte becomes, for a loop that copies bytes one at a time:
// map[b] is a space for a byte of `replaced` and b itself for any other.
using CellByteMap = std::array<char, 256>;
const CellByteMap& CellByteMapOf(CellBytes replaced);
