/*
 * Replaces each control byte of a text with a space, keeping its length and every other byte.
 */
#include "app/main/LineText.h"

namespace {

bool IsControl(unsigned char b) {
    return b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

}  // namespace

std::string CellText(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (IsControl(static_cast<unsigned char>(c))) c = ' ';
    }
    return out;
}
