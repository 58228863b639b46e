#pragma once
// The program's single-byte code page (Windows-1252) and UTF-16 / UTF-8.
//
// Every byte value has a character: the five bytes Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters
// of the same number, so any byte string survives the trip to UTF-16 and back.
// A UTF-16 character outside the code page becomes '?'.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace automation {

namespace detail {
// Characters of bytes 0x80..0x9F; every other byte is its own character.
inline constexpr std::array<char16_t, 32> kCp1252High = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',
};
}  // namespace detail

constexpr char16_t Cp1252ToChar(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F ? detail::kCp1252High[byte - 0x80u] : char16_t{byte};
}

// Whether a byte stands for a control character: 0x00 to 0x1F, 0x7F, and the
// five bytes the code page leaves undefined, which stand for the C1 controls
// of the same number.
constexpr bool IsCp1252Control(unsigned char byte) {
    const char16_t c = Cp1252ToChar(byte);
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// The byte of a character, or nothing when the code page has none.
constexpr std::optional<unsigned char> CharToCp1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
    for (std::size_t i = 0; i < detail::kCp1252High.size(); ++i) {
        if (detail::kCp1252High[i] == c) return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

inline std::u16string Cp1252ToUtf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (char b : bytes) out += Cp1252ToChar(static_cast<unsigned char>(b));
    return out;
}

inline std::string Utf16ToCp1252(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        const auto byte = CharToCp1252(c);
        out += byte ? static_cast<char>(*byte) : '?';
    }
    return out;
}

// The characters of `text` that the code page has no byte for, each once, in
// the order they first appear, so that a refusal can name them. A surrogate
// pair is one character; a lone surrogate stands for itself.
inline std::u32string CharactersOutsideCp1252(std::u16string_view text) {
    std::u32string outside;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        }
        if (!CharToCp1252(c) && outside.find(c) == std::u32string::npos) outside += c;
    }
    return outside;
}

// For a terminal: Windows-1252 bytes as UTF-8.
inline std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        const char32_t c = Cp1252ToChar(static_cast<unsigned char>(b));
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Reads one UTF-8 character at `i` and moves past it; nothing when the bytes
// there are not a well-formed character (overlong forms, surrogates and
// values above U+10FFFF included).
inline std::optional<char32_t> NextUtf8Char(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    char32_t c = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0) {
        c = lead & 0x1Fu;
        extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        c = lead & 0x0Fu;
        extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
        c = lead & 0x07u;
        extra = 3;
    } else {
        return std::nullopt;
    }
    if (text.size() - i <= extra) return std::nullopt;
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto cont = static_cast<unsigned char>(text[i + k]);
        if ((cont & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (cont & 0x3Fu);
    }
    // Overlong forms would let one character hide behind another spelling.
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    i += extra + 1;
    return c;
}

// UTF-8 text as Windows-1252 bytes; nothing when the text is not valid UTF-8
// or holds a character the code page lacks.
inline std::optional<std::string> Utf8ToCp1252(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = NextUtf8Char(text, i);
        if (!c) return std::nullopt;
        const auto byte = CharToCp1252(*c);
        if (!byte) return std::nullopt;
        out += static_cast<char>(*byte);
    }
    return out;
}

}  // namespace automation
