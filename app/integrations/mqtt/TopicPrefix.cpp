/*
 * Checks a Windows-1252 prefix and returns the first problem as one sentence for the user, or
 * nothing. The wildcard and control-character checks scan the whole prefix before the checks on
 * its first byte, last byte and "//". So "$a+b" reports the '+' rather than the '$'.
 */
#include "app/integrations/mqtt/TopicPrefix.h"

#include "platform/objectmodel/Cp1252.h"

namespace mqtt {

namespace {

const std::string kStart = "The topic prefix ";

// "a TAB (character 9)", "a control character (character 129)".
std::string ControlName(char32_t c) {
    // The number comes from the character the byte decodes to, e.g. 9 for a TAB.
    const std::string number = " (character " + std::to_string(static_cast<unsigned>(c)) + ")";
    switch (c) {
        case 0: return "a NUL" + number;
        case 9: return "a TAB" + number;
        case 10: return "a line feed" + number;
        case 13: return "a carriage return" + number;
        case 27: return "an ESC" + number;
        case 127: return "a DEL" + number;
        default: return "a control character" + number;
    }
}

}  // namespace

std::optional<std::string> PrefixProblem(std::string_view prefix) {
    if (prefix.empty()) return kStart + "is empty.";
    for (const char b : prefix) {
        // The byte is decoded so that '+' and '#' are matched as characters, while the message
        // quotes the byte itself.
        const char32_t c = automation::Cp1252ToChar(static_cast<unsigned char>(b));
        if (c == '+' || c == '#') {
            return kStart + "cannot hold \"" + std::string(1, b) + "\": it is a wildcard in MQTT.";
        }
        // The control test reads the raw byte; only the name is built from the decoded character.
        if (automation::IsCp1252Control(static_cast<unsigned char>(b))) {
            return kStart + "cannot hold " + ControlName(c) + ": MQTT topics cannot hold control characters.";
        }
    }
    if (prefix.front() == '$') {
        return kStart + "cannot begin with \"$\": topics that begin with it are the broker's own.";
    }
    if (prefix.front() == '/') {
        return kStart + "cannot begin with \"/\": the first level of every topic would have no name.";
    }
    if (prefix.back() == '/') {
        return kStart + "cannot end with \"/\": a level of every topic would have no name.";
    }
    // A leading or trailing '/' was refused above, so only an empty level in the middle is left to
    // catch.
    if (prefix.find("//") != std::string_view::npos) {
        return kStart + "cannot hold \"//\": the level between the two would have no name.";
    }
    return std::nullopt;
}

}  // namespace mqtt
