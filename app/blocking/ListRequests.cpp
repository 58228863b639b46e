/*
 * Maps a list kind to its file name, trims a row's number and accepts it only when DigitsOfNumber
 * finds digits and separators alone, then adds through AddRuleToListFile in the folder.
 */
#include "app/blocking/ListRequests.h"

#include "app/blocking/CallBlocking.h"
#include "app/blocking/ListEditing.h"
#include "app/blocking/NumberDigits.h"

const char* ListFileName(ListKind kind) { return kind == ListKind::Block ? kBlockListFile : kAllowListFile; }

std::optional<std::string> ListableNumber(std::string_view rowNumber) {
    while (!rowNumber.empty() && (rowNumber.front() == ' ' || rowNumber.front() == '\t')) rowNumber.remove_prefix(1);
    while (!rowNumber.empty() && (rowNumber.back() == ' ' || rowNumber.back() == '\t')) rowNumber.remove_suffix(1);
    // A '+', a '*' or a letter in the cell fails here.
    if (!DigitsOfNumber(rowNumber)) return std::nullopt;
    return std::string(rowNumber);
}

void AddNumberToList(const std::string& folder, ListKind kind, std::string_view number, std::string_view label,
                     const ToNationalForm& toNational) {
    AddRuleToListFile(folder + ListFileName(kind), number, label, toNational);
}
