#include "app/files/CellText.h"

namespace {

bool IsControl(unsigned char b) {
    return b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

bool IsLineBreakOrNul(unsigned char b) { return b == '\r' || b == '\n' || b == '\0'; }

template <typename Replaced>
void ReplaceWithSpaces(std::string& text, Replaced replaced) {
    for (char& c : text) {
        if (replaced(static_cast<unsigned char>(c))) c = ' ';
    }
}

}  // namespace

void MakeCellText(std::string& text, CellBytes replaced) {
    switch (replaced) {
        case CellBytes::Controls: ReplaceWithSpaces(text, IsControl); return;
        case CellBytes::LineBreaks: ReplaceWithSpaces(text, IsLineBreakOrNul); return;
    }
}

std::string CellText(std::string_view text, CellBytes replaced) {
    std::string out(text);
    MakeCellText(out, replaced);
    return out;
}
