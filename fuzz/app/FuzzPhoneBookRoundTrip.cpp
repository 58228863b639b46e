// phonebook.log written from a book read from any bytes reads back into the
// same bytes, all in memory.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/phonebook/PhoneBookTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    PhoneBookTable table;
    PhoneBookLayout layout;
    (void)table.LoadFromText(input, &layout, WorkArea{1024, 768});
    // A load sorts by name unless the layout line was broken; sorted here
    // too, so that both tables are in the order a load leaves them.
    table.SortEntries(0, true);
    const std::string saved = table.Serialise(layout);

    PhoneBookTable again;
    (void)again.LoadFromText(saved, nullptr, WorkArea{});
    if (again.Serialise(layout) != saved) std::abort();
    return 0;
}
