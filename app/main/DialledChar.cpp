/*
 * Maps one dialled-character report to the text added to the number.
 */
#include "app/main/DialledChar.h"

std::string MapDialledChar(std::string_view reported) {
    if (reported == ";") return "*";
    if (reported == "<") return "#";
    if (reported == "@") return {};
    return std::string(reported);
}
