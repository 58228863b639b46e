// The comma-text reader and the phonebook.log loader on any bytes: no crash,
// no overrun, no hang; fields read back as written, and a saved book loads
// into the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/phonebook/CommaText.h"
#include "app/phonebook/PhoneBookTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const std::vector<std::string> fields = ReadCommaText(input);
    if (ReadCommaText(WriteCommaText(fields)) != fields) std::abort();

    PhoneBookTable table;
    PhoneBookLayout layout;
    (void)table.LoadFromText(input, &layout, WorkArea{1024, 768});
    (void)table.MatchDialledNumber("01632960123");
    (void)table.FindEntryByNumber("");
    table.SortEntries(0, true);
    const std::string saved = table.Serialise(layout);

    PhoneBookTable again;
    (void)again.LoadFromText(saved, nullptr, WorkArea{});
    if (again.Serialise(layout) != saved) std::abort();
    return 0;
}
