// The phone book's number look-ups against a plain scan of the rows, on
// random books changed by adds, deletes, edits, sorts and loads in between.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "app/phonebook/PhoneBookTable.h"

namespace {

// CellOrEmpty is used because books loaded with one column have no Number cell.
std::string_view NumberOf(const PhoneBookTable& table, std::size_t row) { return table.CellOrEmpty(PHONE_BOOK_NUMBER, row); }

// Reference for FindEntryByNumber: the first entry row whose Number equals the probe exactly, or
// -1 when none does.
int ScanFirstExact(const PhoneBookTable& table, std::string_view number) {
    for (std::size_t r = 1; r < table.RowCount(); ++r) {
        if (NumberOf(table, r) == number) return static_cast<int>(r);
    }
    return -1;
}

// Reference for MatchDialledNumber: spaces and hyphens are removed from each Number, which must
// still hold a digit, and it matches when it is a prefix of the dialled text. The last matching
// row wins. An empty or digit-free Number never matches, so "- x" is skipped.
int ScanLastDialled(const PhoneBookTable& table, std::string_view dialled) {
    int found = -1;
    for (std::size_t r = 1; r < table.RowCount(); ++r) {
        std::string stripped;
        for (const char c : NumberOf(table, r)) {
            if (c != ' ' && c != '-') stripped.push_back(c);
        }
        const bool hasDigit = stripped.find_first_of("0123456789") != std::string::npos;
        if (hasDigit && dialled.substr(0, stripped.size()) == stripped) found = static_cast<int>(r);
    }
    return found;
}

// Short texts from a small alphabet, so that equal numbers, prefixes and
// numbers without digits come up often.
std::string RandomText(std::mt19937& random, std::size_t maxLength) {
    static constexpr char kBytes[] = {'0', '1', '2', ' ', '-', 'x'};
    // The length is drawn from 0 to maxLength, and the '0' fill is overwritten below.
    std::string text(std::uniform_int_distribution<std::size_t>(0, maxLength)(random), '0');
    for (char& c : text) c = kBytes[std::uniform_int_distribution<std::size_t>(0, std::size(kBytes) - 1)(random)];
    return text;
}

// Checks every row's own Number, then 20 random probes of both look-ups.
void ExpectSameAsScan(const PhoneBookTable& table, std::mt19937& random, const std::string& where) {
    for (std::size_t r = 1; r < table.RowCount(); ++r) {
        const std::string number(NumberOf(table, r));
        ASSERT_EQ(table.FindEntryByNumber(number), ScanFirstExact(table, number)) << where << " number " << number;
    }
    for (int i = 0; i < 20; ++i) {
        const std::string probe = RandomText(random, 5);
        ASSERT_EQ(table.FindEntryByNumber(probe), ScanFirstExact(table, probe)) << where << " exact " << probe;
        std::string dialled = RandomText(random, 7);
        // Spaces and hyphens are removed from the probe, since a dialled number holds none.
        std::erase_if(dialled, [](char c) { return c == ' ' || c == '-'; });
        ASSERT_EQ(table.MatchDialledNumber(dialled), ScanLastDialled(table, dialled)) << where << " dialled " << dialled;
    }
}

TEST(PhoneBookNumberLookUp, AgreesWithAScanOfTheRowsThroughEveryChange) {
    // 300 seeded books of 60 random steps each, compared with the scans after every step, so that
    // any failure can be replayed from its seed and step.
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 random(seed);
        PhoneBookTable table;
        auto pick = [&](std::size_t low, std::size_t high) {
            return std::uniform_int_distribution<std::size_t>(low, high)(random);
        };
        auto setNumber = [&](std::size_t row) {
            if (table.ColumnCount() > PHONE_BOOK_NUMBER) table.SetCell(PHONE_BOOK_NUMBER, row, RandomText(random, 4));
        };
        for (int step = 0; step < 60; ++step) {
            const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step);
            // Out of ten draws: three add an entry, two delete, two edit a Number, one sorts, one
            // adds a blank entry, and one loads a new book.
            switch (pick(0, 9)) {
            case 0:
            case 1:
            case 2: {
                // The returned row is the one to fill, whatever position was asked for.
                const std::size_t row = table.InsertEntry(pick(0, table.RowCount() + 1));
                setNumber(row);
                table.SetCell(PHONE_BOOK_NAME, row, RandomText(random, 2));
                break;
            }
            case 3:
            case 4:
                table.DeleteEntry(pick(1, table.RowCount() - 1));
                break;
            case 5:
            case 6:
                setNumber(pick(1, table.RowCount() - 1));
                break;
            case 7:
                // The sort column and direction are both random; a sort reorders rows, so the
                // look-ups must follow the new order.
                table.SortEntries(pick(0, table.ColumnCount() - 1), pick(0, 1) == 0);
                break;
            case 8:
                // An entry with no cells set has an empty Number, which only exact empty probes
                // find.
                table.InsertEntry(pick(1, table.RowCount()));
                break;
            default: {
                // A file of one or two columns: with one, no row has a Number.
                std::string text = "GenerelSettings,0\r\n800,600,100,100,0,0\r\n";
                text += pick(0, 1) == 0 ? "NAME\r\n" : "NAME,NUMBER\r\n";
                for (std::size_t i = pick(0, 6); i > 0; --i) {
                    text += "n" + std::to_string(i);
                    // About a third of the rows get no second field, and so have no Number.
                    if (pick(0, 2) > 0) text += ",\"" + RandomText(random, 4) + "\"";
                    text += "\r\n";
                }
                // An empty work area is passed, since the layout does not matter to the look-ups.
                table.LoadFromText(text, nullptr, {});
                break;
            }
            }
            ExpectSameAsScan(table, random, where);
        }
    }
}

}  // namespace
