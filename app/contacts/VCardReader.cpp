/*
 * Parses vCard text into contacts in stages. The text is cut into physical lines, and folds and
 * quoted-printable soft breaks are joined into logical lines. Each logical line is split into a
 * Property holding its name, parameters and raw value. A CardBuilder collects the properties
 * between BEGIN:VCARD and END:VCARD, and values are unescaped, decoded and converted to
 * Windows-1252 only when the builder asks for them through Components. Case folding here touches
 * ASCII letters only.
 */
#include <algorithm>

#include "app/contacts/VCard.h"
#include "app/contacts/VCardText.h"

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string UpperText(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), Upper);
    return out;
}

std::string LowerText(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), Lower);
    return out;
}

bool StartsWithLetters(std::string_view text, std::string_view start) {
    if (text.size() < start.size()) return false;
    for (std::size_t i = 0; i < start.size(); ++i) {
        if (Upper(text[i]) != Upper(start[i])) return false;
    }
    return true;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The physical lines of the text; CRLF, LF and a lone CR all end a line.
std::vector<std::string_view> PhysicalLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        // A CR immediately followed by LF is consumed as one break, so CRLF does not yield an
        // empty line in between.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // Text after the last break still forms a line; a trailing break adds no empty line.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// The position of the ':' that ends a property's name and parameters (one
// inside a quoted parameter value does not count), or npos.
std::size_t ValueColon(std::string_view line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ':' && !quoted) return i;
    }
    return std::string_view::npos;
}

bool IsQuotedPrintable(std::string_view line) {
    // With no colon, ValueColon gives npos and the whole line is searched.
    const std::string head = UpperText(line.substr(0, std::min(ValueColon(line), line.size())));
    return head.find("QUOTED-PRINTABLE") != std::string::npos;
}

// Content lines with their folds undone: a line starting with a space or a
// tab continues the one before; in quoted-printable values a line ending in
// '=' continues on the next (the break is kept for the decoder).
std::vector<std::string> LogicalLines(std::string_view text) {
    std::vector<std::string> logical;
    bool quotedPrintable = false;
    for (const std::string_view line : PhysicalLines(text)) {
        // The quoted-printable continuation is tested before folding, so a continued line is taken
        // whole even if it starts with a blank; the kept '\n' is later removed by
        // DecodeQuotedPrintable as a soft break.
        if (!logical.empty() && quotedPrintable && !logical.back().empty() && logical.back().back() == '=') {
            logical.back() += '\n';
            logical.back() += line;
            continue;
        }
        if (!logical.empty() && !line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            // Only the first blank of a folded line is removed, as vCard folding inserts one.
            logical.back() += line.substr(1);
            continue;
        }
        logical.emplace_back(line);
        // The flag comes from the line that starts a logical line, since only its head carries the
        // encoding parameter.
        quotedPrintable = IsQuotedPrintable(line);
    }
    return logical;
}

struct Property {
    std::string name;  // upper case, without its group
    std::vector<std::string> types;
    std::string encoding;  // upper case
    std::string charset;
    std::string valueType;  // lower case
    std::string value;      // raw, still escaped
};

// Splits at `separator` outside double quotes.
std::vector<std::string_view> SplitOutsideQuotes(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') quoted = !quoted;
        if (text[i] == separator && !quoted) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::string Unquote(std::string_view text) {
    text = Trim(text);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    return std::string(text);
}

bool ParseProperty(std::string_view line, Property& property) {
    const std::size_t colon = ValueColon(line);
    if (colon == std::string_view::npos) return false;
    property.value = std::string(line.substr(colon + 1));
    const auto head = SplitOutsideQuotes(line.substr(0, colon), ';');
    std::string_view name = Trim(head.front());
    // A group prefix such as item1.TEL is dropped by cutting at the last dot.
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
    property.name = UpperText(name);
    for (std::size_t i = 1; i < head.size(); ++i) {
        const std::string_view parameter = head[i];
        const std::size_t equals = parameter.find('=');
        if (equals == std::string_view::npos) {
            // vCard 2.1 writes bare values: "TEL;HOME;VOICE", "NOTE;QUOTED-PRINTABLE".
            const std::string bare = UpperText(Trim(parameter));
            if (bare == "QUOTED-PRINTABLE" || bare == "BASE64" || bare == "8BIT" || bare == "7BIT") {
                property.encoding = bare;
            } else if (!bare.empty()) {
                property.types.push_back(LowerText(bare));
            }
            continue;
        }
        const std::string key = UpperText(Trim(parameter.substr(0, equals)));
        const std::string_view value = parameter.substr(equals + 1);
        // TYPE=home,cell and repeated TYPE parameters both add to the same list.
        if (key == "TYPE") {
            for (const std::string_view type : SplitOutsideQuotes(value, ',')) {
                const std::string each = LowerText(Unquote(type));
                if (!each.empty()) property.types.push_back(each);
            }
        } else if (key == "ENCODING") {
            property.encoding = UpperText(Unquote(value));
        } else if (key == "CHARSET") {
            property.charset = Unquote(value);
        } else if (key == "VALUE") {
            property.valueType = LowerText(Unquote(value));
        }
    }
    return true;
}

// The value's text components: split at unescaped `separators`, escapes
// undone, turned into the program's text, line breaks and other control
// characters made spaces, trimmed.
std::vector<std::string> Components(const Property& property, std::string_view separators) {
    // Quoted-printable is undone first, because escapes and separators only mean something in the
    // decoded bytes.
    const std::string raw =
        property.encoding == "QUOTED-PRINTABLE" ? DecodeQuotedPrintable(property.value) : property.value;
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // A backslash at the very end, or before any other character, is kept literally.
        if (c == '\\' && i + 1 < raw.size()) {
            const char next = raw[i + 1];
            if (next == 'n' || next == 'N') {
                parts.back() += '\n';
                ++i;
                continue;
            }
            if (next == ',' || next == ';' || next == '\\' || next == ':') {
                parts.back() += next;
                ++i;
                continue;
            }
        }
        // Example: N:Smith\;Jones;John with separators ";" gives the parts "Smith;Jones" and
        // "John".
        if (separators.find(c) != std::string_view::npos) {
            parts.emplace_back();
            continue;
        }
        parts.back() += c;
    }
    for (std::string& part : parts) {
        // The charset conversion runs on each part after splitting, and a newline from \n becomes
        // a space here like any other control character.
        std::string text = ToProgramText(part, property.charset);
        for (char& c : text) {
            if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') c = ' ';
        }
        part = std::string(Trim(text));
    }
    return parts;
}

std::string Text(const Property& property) {
    std::string text;
    // With no separators the value stays one part, so an unescaped comma or semicolon appears as
    // itself.
    for (const std::string& part : Components(property, {})) text += part;
    return text;
}

// Non-empty parts joined by `glue`.
std::string Joined(const std::vector<std::string>& parts, std::string_view glue) {
    std::string out;
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        if (!out.empty()) out += glue;
        out += part;
    }
    return out;
}

std::string Part(const std::vector<std::string>& parts, std::size_t i) { return i < parts.size() ? parts[i] : ""; }

// A name from N: family;given;additional;prefixes;suffixes, in the order
// it is said; a list inside one part is separated by commas.
std::string NameFromParts(const Property& property) {
    const auto parts = Components(property, ";");
    auto spaced = [](std::string part) {
        std::replace(part.begin(), part.end(), ',', ' ');
        return part;
    };
    // Example: N:Doe;John;Q;Dr.;Jr. gives "Dr. John Q Doe Jr."; empty parts leave no double spaces
    // because Joined skips them.
    return Joined({spaced(Part(parts, 3)), spaced(Part(parts, 1)), spaced(Part(parts, 2)), spaced(Part(parts, 0)),
                   spaced(Part(parts, 4))},
                  " ");
}

std::string TelNumber(const Property& property) {
    std::string number = Text(property);
    // Example: tel:+44-1632-960333;ext=12 gives +44-1632-960333; a plain-text value keeps any ';'
    // it has.
    if (property.valueType == "uri" || StartsWithLetters(number, "tel:")) {
        if (StartsWithLetters(number, "tel:")) number.erase(0, 4);
        number = number.substr(0, number.find(';'));  // ;ext=, ;phone-context= and the like
    }
    return std::string(Trim(number));
}

struct CardBuilder {
    VCardContact contact;
    std::string fullName;
    std::string partsName;
    bool hasAddress = false;
    bool hasNote = false;

    void Add(const Property& property) {
        // Base64 properties are skipped whatever their name, a base64 FN or NOTE included.
        if (property.encoding == "BASE64" || property.encoding == "B") return;  // pictures, keys
        if (property.name == "FN") {
            // The first FN and the first N are kept; Finish prefers FN and falls back to the name
            // built from N.
            if (fullName.empty()) fullName = Text(property);
        } else if (property.name == "N") {
            if (partsName.empty()) partsName = NameFromParts(property);
        } else if (property.name == "ORG") {
            // Example: ORG:Example Ltd;Sales gives "Example Ltd, Sales"; a later ORG is used only
            // while the company is still empty.
            if (contact.company.empty()) contact.company = Joined(Components(property, ";"), ", ");
        } else if (property.name == "TEL") {
            VCardTel tel{TelNumber(property), property.types};
            // Every TEL with a non-empty number is kept, in order, with its types.
            if (!tel.number.empty()) contact.tels.push_back(std::move(tel));
        } else if (property.name == "ADR" && !hasAddress) {
            const auto parts = Components(property, ";");
            // Missing parts come out empty through Part, so a short ADR still fills the structure.
            contact.address = {Part(parts, 0), Part(parts, 1), Part(parts, 2), Part(parts, 3),
                               Part(parts, 4), Part(parts, 5), Part(parts, 6)};
            hasAddress = true;
        } else if (property.name == "NOTE" && !hasNote) {
            contact.note = Text(property);
            hasNote = true;
        }
    }

    VCardContact Finish() {
        contact.name = fullName.empty() ? partsName : fullName;
        return std::move(contact);
    }
};

}  // namespace

std::vector<VCardContact> ReadVCards(std::string_view text) {
    std::vector<VCardContact> contacts;
    CardBuilder card;
    int depth = 0;  // a card inside a card (AGENT in vCard 2.1) is skipped
    for (const std::string& line : LogicalLines(text)) {
        Property property;
        if (!ParseProperty(line, property)) continue;
        const std::string value = UpperText(Trim(property.value));
        if (property.name == "BEGIN" && value == "VCARD") {
            // Only a top-level BEGIN starts a new card; properties of a nested card (depth 2 or
            // more) are not collected.
            if (depth == 0) card = CardBuilder{};
            ++depth;
        } else if (property.name == "END" && value == "VCARD") {
            if (depth == 1) contacts.push_back(card.Finish());
            // An END with no open card leaves depth at zero instead of going negative.
            if (depth > 0) --depth;
        } else if (depth == 1) {
            card.Add(property);
        }
    }
    // An unclosed nested card leaves depth above one, yet the outer card is still returned.
    if (depth > 0) contacts.push_back(card.Finish());
    return contacts;
}
