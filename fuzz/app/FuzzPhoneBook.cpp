// The phonebook.log reader on any bytes: no crash, no overrun, no hang; the
// book it makes keeps its shape (at least one entry row, every row as wide
// as the table) and answers look-ups and sorts.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/phonebook/PhoneBookTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    PhoneBookTable table;
    PhoneBookLayout layout;
    (void)table.LoadFromText(input, &layout, WorkArea{1024, 768});
    if (table.EntryCount() < 1 || table.ColumnCount() < 1) std::abort();
    for (std::size_t r = 0; r < table.RowCount(); ++r) {
        if (table.Row(r).size() != table.ColumnCount()) std::abort();
    }
    const int match = table.MatchDialledNumber("01632960123");
    if (match == 0 || match >= static_cast<int>(table.RowCount())) std::abort();
    (void)table.FindEntryByNumber("");
    table.SortEntries(table.ColumnCount() - 1, false);
    return 0;
}
