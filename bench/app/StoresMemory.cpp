// Memory of the program's two tables at sizes well beyond normal use: a
// 100,000-row calls.log and a 10,000-entry phonebook.log are written, then
// loaded as the program loads them at start, and saved once as the first
// call would. Prints the heap in use (mallinfo2) and the resident set after
// each step, and the heap each part takes; then the resident set once the
// allocator has given back what it can (malloc_trim), which shows how much
// of it is memory freed during the load but still held.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "app/calllog/CallLogTable.h"
#include "app/phonebook/PhoneBookTable.h"
#include "bench/app/SampleStores.h"

namespace {

// Bytes in use from the heap, large blocks mapped on their own included.
double HeapMiB() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void Report(const char* step, double heapBefore) {
    const double heap = HeapMiB();
    std::printf("%-44s heap %7.1f MiB (%+7.1f)   resident %7.1f MiB\n", step, heap, heap - heapBefore, ResidentMiB());
}

std::string CallLogText(std::size_t calls) {
    std::string text = "DATE\tTIME\tCALL\tNUMBER\tNAME\tCOMPANY\tDIRECTORY NAME\tCALL DURATION\t\t\r\n";
    for (std::size_t i = 0; i < calls; ++i) {
        text += "15/12/2026\t10:04:31\t";
        text += i % 3 == 0 ? "OUT\t" : "IN\t";
        text += "01632" + std::to_string(960000 + i % 100000) + "\t";
        text += i % 4 == 0 ? "Unknown Caller\tUnknown Company\t" : "Anna Field\tField & Co\t";
        text += "\t00:02:10\t\t\r\n";
    }
    return text;
}

}  // namespace

int main() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("br-memory-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string callsPath = (folder / "calls.log").string();
    const std::string bookPath = (folder / "phonebook.log").string();
    {
        std::ofstream(callsPath, std::ios::binary) << CallLogText(100000);
        (void)MakePhoneBook(10000).SavePhoneBook(bookPath, PhoneBookLayout{});
    }
    malloc_trim(0);
    const double start = HeapMiB();
    Report("start", start);

    CallLogTable calls;
    (void)OpenCallLogAtStartup(calls, callsPath);
    Report("calls.log loaded (100,000 rows)", start);

    const double beforeBook = HeapMiB();
    PhoneBookTable book;
    PhoneBookLayout layout;
    (void)OpenPhoneBookAtStartup(book, bookPath, layout, WorkArea{1920, 1040});
    Report("phonebook.log loaded (10,000 entries)", beforeBook);

    const double beforeSave = HeapMiB();
    calls.InsertCallRow();
    calls.SetCell(CALL_LOG_NUMBER, 1, "01632960999");
    (void)calls.SaveCallLog(callsPath);
    Report("calls.log saved after one call", beforeSave);
    Report("both tables, total", start);
    malloc_trim(0);
    Report("after malloc_trim", start);

    std::filesystem::remove_all(folder);
    return 0;
}
