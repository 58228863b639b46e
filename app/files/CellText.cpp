/*
 * Builds three 256-entry byte tables at compile time, one per CellBytes choice, each mapping a
 * replaced byte to a space and any other byte to itself. CellByteMapOf picks a table, MakeCellText
 * rewrites a string through it in place, and CellText copies first, so the length never changes.
 */
#include "app/files/CellText.h"

#include "platform/objectmodel/Cp1252.h"

namespace {

// Control characters as the code page defines them: C0, DEL and the five
// bytes Windows-1252 leaves undefined.
constexpr bool IsControl(unsigned char b) { return automation::IsCp1252Control(b); }

constexpr bool IsLineBreakOrNul(unsigned char b) { return b == '\r' || b == '\n' || b == '\0'; }

constexpr bool IsSeparator(unsigned char b) { return b == '\t' || IsLineBreakOrNul(b); }

constexpr CellByteMap MapToSpaces(bool (*replaced)(unsigned char)) {
    CellByteMap map{};
    for (std::size_t b = 0; b < map.size(); ++b) {
        map[b] = replaced(static_cast<unsigned char>(b)) ? ' ' : static_cast<char>(b);
    }
    return map;
}

constexpr CellByteMap kControls = MapToSpaces(IsControl);
constexpr CellByteMap kSeparators = MapToSpaces(IsSeparator);
constexpr CellByteMap kLineBreaks = MapToSpaces(IsLineBreakOrNul);

}  // namespace

const CellByteMap& CellByteMapOf(CellBytes replaced) {
    switch (replaced) {
        case CellBytes::Separators: return kSeparators;
        case CellBytes::LineBreaks: return kLineBreaks;
        case CellBytes::Controls: break;
    }
    // Controls and any value outside the enum both get this table.
    return kControls;
}

void MakeCellText(std::string& text, CellBytes replaced) {
    const CellByteMap& map = CellByteMapOf(replaced);
    // The cast keeps bytes above 0x7F in 128..255; a signed char would give a negative index.
    for (char& c : text) c = map[static_cast<unsigned char>(c)];
}

std::string CellText(std::string_view text, CellBytes replaced) {
    std::string out(text);
    MakeCellText(out, replaced);
    return out;
}
