/*
 * Opens phonebook.log when the store is built, and adds new entries at the top of the table.
 */
#include "app/phonebook/PhoneBookStore.h"

#include <utility>

PhoneBookStore::PhoneBookStore(std::string programFolder, WorkArea workArea)
    : path_(std::move(programFolder) + kPhoneBookFileName),
      startupMessage_(OpenPhoneBookAtStartup(table_, path_, layout_, workArea)) {}

std::size_t PhoneBookStore::AddEntry(PhoneBookEntry entry) {
    const std::size_t row = table_.InsertEntry(1);
    entry.resize(table_.ColumnCount());
    for (std::size_t column = 0; column < entry.size(); ++column) table_.SetCell(column, row, std::move(entry[column]));
    return row;
}
