#pragma once
// The tables the store benchmarks measure: a busy call log and a large
// phone book, made the same way every run.
#include <cstddef>
#include <string>

#include "app/calllog/CallLogTable.h"
#include "app/phonebook/PhoneBookTable.h"

namespace benchdata {

// The call log as the program holds it after a start: read from the text of
// `calls` calls.
inline CallLogTable MakeCallLog(std::size_t calls) {
    CallLogTable built;
    CallLogTable& table = built;
    table.ApplyTitles();
    for (std::size_t i = 0; i < calls; ++i) {
        if (i > 0) table.InsertCallRow();
        table.SetCell(CALL_LOG_DATE, 1, "15/12/2026");
        table.SetCell(CALL_LOG_TIME, 1, "10:04:31");
        table.SetCell(CALL_LOG_CALL, 1, i % 3 == 0 ? "OUT" : "IN");
        table.SetCell(CALL_LOG_NUMBER, 1, "01632" + std::to_string(960000 + i % 100000));
        table.SetCell(CALL_LOG_NAME, 1, i % 4 == 0 ? "Unknown Caller" : "Anna Field");
        table.SetCell(CALL_LOG_COMPANY, 1, i % 4 == 0 ? "Unknown Company" : "Field & Co");
        table.SetCell(CALL_LOG_DURATION, 1, "00:02:10");
    }
    CallLogTable loaded;
    loaded.LoadFromText(built.Serialise());
    return loaded;
}

inline PhoneBookTable MakePhoneBook(std::size_t entries) {
    PhoneBookTable table;
    unsigned seed = 12345;
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t row = i == 0 ? 1 : table.InsertEntry(table.RowCount());
        seed = seed * 1103515245u + 12345u;
        table.SetCell(PHONE_BOOK_NAME, row, (seed % 2 ? "Smith " : "jones, ") + std::to_string(seed % 5000));
        table.SetCell(PHONE_BOOK_NUMBER, row, "01632 " + std::to_string(100000 + seed % 800000));
        table.SetCell(PHONE_BOOK_COMPANY, row, "Acme \"Best\" Ltd");
        table.SetCell(PHONE_BOOK_TOWN, row, "Leeds");
    }
    return table;
}

}  // namespace benchdata

using benchdata::MakeCallLog;
using benchdata::MakePhoneBook;
