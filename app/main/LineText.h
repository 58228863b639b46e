#pragma once
#include <string>
#include <string_view>

// Text that reaches a grid cell, the window title or the pop-up from the
// telephone line or the phone book, with every control character turned
// into a space: bytes 0x00 to 0x1F, 0x7F and the five bytes that
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D, which stand
// for control characters). A TAB, CR or LF could otherwise split a calls.log
// row, and the others show as nothing or as boxes.
std::string CellText(std::string_view text);
