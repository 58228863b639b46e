/*
 * Converts vCard values to the program's Windows-1252 text. DecodeQuotedPrintable turns escapes
 * into raw bytes. ToProgramText then passes known single-byte charsets through unchanged and
 * otherwise decodes UTF-8, mapping each character to its code-page byte or, failing that, to
 * PlainForm's substitute.
 */
#include "app/contacts/VCardText.h"

#include <optional>
#include <vector>

#include "platform/objectmodel/Cp1252.h"

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// Plain letters of U+0100..U+017F (Latin Extended-A), one per character;
// '?' where no single letter will do.
constexpr std::string_view kLatinExtendedA =
    "AaAaAaCcCcCcCcDd"
    "DdEeEeEeEeEeGgGg"
    "GgGgHhHhIiIiIiIi"
    "Ii??JjKkkLlLlLlL"
    "lLlNnNnNn?NnOoOo"
    "OoOoRrRrRrSsSsSs"
    "SsTtTtTtUuUuUuUu"
    "UuUuWwYyYZzZzZzs";

// The closest the code page comes to a character it lacks.
std::string_view PlainForm(char32_t c) {
    if (c >= 0x300 && c <= 0x36F) return {};  // combining accents: the letter before stays
    if (c == 0x132) return "IJ";
    if (c == 0x133) return "ij";
    if (c == 0x149) return "'n";
    // Looked up by position in kLatinExtendedA, one character per code point.
    if (c >= 0x100 && c <= 0x17F) return kLatinExtendedA.substr(c - 0x100, 1);
    switch (c) {
        case 0x1CD: return "A";
        case 0x1CE: return "a";
        case 0x1CF: return "I";
        case 0x1D0: return "i";
        case 0x1D1: return "O";
        case 0x1D2: return "o";
        case 0x1D3: return "U";
        case 0x1D4: return "u";
        case 0x218: return "S";
        case 0x219: return "s";
        case 0x21A: return "T";
        case 0x21B: return "t";
        case 0x2010: case 0x2011: case 0x2012: case 0x2212: return "-";
        case 0x2032: return "'";
        case 0x2033: return "\"";
        case 0x2002: case 0x2003: case 0x2009: case 0x202F: return " ";
        // Anything not listed becomes '?', so a character the code page lacks is never silently
        // lost unless it is a combining accent.
        default: return "?";
    }
}

// The characters of valid UTF-8, or nothing.
std::optional<std::vector<char32_t>> DecodeUtf8(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = automation::NextUtf8Char(text, i);
        // One bad sequence rejects the whole text, so ToProgramText keeps it unchanged instead of
        // half converted.
        if (!c) return std::nullopt;
        out.push_back(*c);
    }
    return out;
}

}  // namespace

std::string DecodeQuotedPrintable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            out += text[i];
            continue;
        }
        // Both "=\n" and "=\r\n" vanish, which removes the '\n' that LogicalLines keeps after a
        // trailing '='.
        if (i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r')) {
            // A soft line break: the line goes on after the break.
            ++i;
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            continue;
        }
        const int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
        // Example: "=4G" or "=" followed by a space keeps the '=', and the characters after it are
        // then copied as text.
        if (high < 0 || low < 0) {
            if (i + 1 == text.size()) continue;  // a soft break at the very end
            out += '=';
            continue;
        }
        // Example: "=C3=A9" gives the two bytes 0xC3 and 0xA9, which ToProgramText later reads as
        // UTF-8.
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

std::string ToProgramText(std::string_view text, std::string_view charset) {
    // These charsets are taken as already in the program's code page and copied byte for byte,
    // unchecked.
    if (SameLetters(charset, "ISO-8859-1") || SameLetters(charset, "LATIN1") ||
        SameLetters(charset, "WINDOWS-1252") || SameLetters(charset, "CP1252") || SameLetters(charset, "US-ASCII")) {
        return std::string(text);
    }
    const auto chars = DecodeUtf8(text);
    // Invalid UTF-8 falls back to the raw bytes, which accepts Windows-1252 text that names no
    // charset.
    if (!chars) return std::string(text);
    std::string out;
    out.reserve(chars->size());
    for (const char32_t c : *chars) {
        if (const auto byte = automation::CharToCp1252(c)) {
            out += static_cast<char>(*byte);
        } else {
            out += PlainForm(c);
        }
    }
    return out;
}
