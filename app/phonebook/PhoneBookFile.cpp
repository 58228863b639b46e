// Loading and saving phonebook.log.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <optional>
#include <system_error>
#include <utility>

#include "app/files/DecimalText.h"
#include "app/files/TableLimit.h"
#include "app/files/TextLines.h"
#include "app/files/UserError.h"
#include "app/phonebook/CommaText.h"
#include "app/phonebook/PhoneBookTable.h"

namespace {

constexpr const char* kGeneralSettings = "GenerelSettings";
constexpr const char* kFontColSettings = "FontColSettings";
constexpr const char* kFontRowSettings = "FontRowSettings";
constexpr const char* kUserSettings = "UserSettings";
// Font entry per column and per row: colour, bold, italic, underline, background.
constexpr const char* kDefaultFontEntry = "clBlack,0,0,0,clBlack";
constexpr std::int32_t kDefaultColumnWidth = 200;

using Fields = std::vector<std::string>;

bool StartsWithKeyword(const Fields& fields, const char* keyword) {
    return !fields.empty() && fields[0] == keyword;
}

// Applies the layout line to `layout`, in the order the window takes it:
// size and place (or maximised), then the column widths. The line is read by
// its own length n: width and height first, then the widths of the first n-4
// columns, then left and top as its last two fields; further columns keep
// the default width. Returns false for a line of fewer than four fields and
// at the first field that is not an integer; what was applied before it
// stays applied.
bool ApplyLayout(const Fields& line, std::size_t columns, WorkArea workArea, PhoneBookLayout& layout) {
    if (line.size() < 4) return false;
    auto field = [&](std::size_t i) { return ParseDecimalInt32(line[i]); };
    const std::size_t leftField = line.size() - 2;
    const std::size_t topField = line.size() - 1;
    const auto width = field(0);
    const auto height = field(1);
    if (!width || !height) return false;
    if (*width < workArea.width || *height < workArea.height) {
        // "-1" stands for "as designed" and leaves that coordinate alone.
        for (const auto& [index, target] : {std::pair{leftField, &layout.left}, std::pair{topField, &layout.top}}) {
            if (line[index] == "-1") continue;
            const auto value = field(index);
            if (!value) return false;
            *target = *value;
        }
        layout.width = *width;
        layout.height = *height;
    } else {
        layout.maximised = true;
    }
    layout.columnWidths.resize(columns, kDefaultColumnWidth);
    for (std::size_t i = 2; i < leftField; ++i) {
        const auto value = field(i);
        if (!value) return false;
        if (i - 2 < columns) layout.columnWidths[i - 2] = *value;
    }
    return true;
}

void AppendRowLine(std::string& out, const PhoneBookRow& row) {
    out.append(row.Line());
    out.append("\r\n");
}

}  // namespace

bool PhoneBookTable::LoadFromText(std::string_view text, PhoneBookLayout* layout, WorkArea workArea) {
    bool tooLarge = false;
    return LoadText(text, layout, workArea, tooLarge);
}

bool PhoneBookTable::LoadText(std::string_view text, PhoneBookLayout* layout, WorkArea workArea, bool& tooLarge) {
    const std::vector<std::string_view> lines = SplitLines(text);
    std::size_t next = 0;
    auto nextLine = [&]() { return next < lines.size() ? ReadCommaText(lines[next]) : Fields(); };

    // The settings lines, each only where it is expected; a line that is not
    // the expected one is tried against the next keyword. They are applied
    // once the file is known to fit, so that a refused file changes nothing.
    Fields fields = nextLine();
    std::optional<bool> generalFlag;
    if (StartsWithKeyword(fields, kGeneralSettings)) {
        generalFlag = fields.size() > 1 && fields[1] == "1";
        fields = (++next, nextLine());
    }
    for (const char* ignored : {kFontColSettings, kFontRowSettings}) {
        if (StartsWithKeyword(fields, ignored)) fields = (++next, nextLine());
    }
    std::vector<std::string> userSettings;
    if (StartsWithKeyword(fields, kUserSettings)) {
        userSettings.assign(fields.begin() + 1, fields.end());
        fields = (++next, nextLine());
    }

    // Then the layout line, the title line and the entry lines. Without a
    // title line the table keeps its titles and column count; without an
    // entry line it keeps one empty entry row. Neither is reported to the
    // user: the book simply opens with what the file holds.
    const std::size_t layoutLine = next;
    const bool hasLayout = layoutLine < lines.size();
    const bool hasTitles = layoutLine + 1 < lines.size();
    // Each line read becomes a row block at once, so that the texts of the
    // whole file are never held as one string per field.
    std::vector<PhoneBookRow> tableRows;
    std::size_t columns = columns_;
    if (hasTitles) {
        tableRows.reserve(lines.size() - layoutLine - 1);
        // The fields are read as views through buffers reused from line to
        // line, so a row costs the one allocation of its block.
        std::string decoded;
        std::vector<std::string_view> cells;
        for (std::size_t i = layoutLine + 1; i < lines.size(); ++i) {
            ReadCommaFields(lines[i], decoded, cells);
            tableRows.emplace_back(cells);
        }
        // The widest of the title and entry lines decides the column count,
        // so a short last line never drops a field of the lines above it; a
        // table keeps at least one column.
        columns = 1;
        for (const PhoneBookRow& row : tableRows) columns = std::max(columns, row.size());
    }
    // Every row gets that many cells: a file of odd shape (one line of many
    // commas below many short ones) is refused before the table is built.
    if (!TableFitsCellLimit(std::max<std::size_t>(tableRows.size(), 2), columns)) {
        tooLarge = true;
        return false;
    }
    if (generalFlag) generalFlag_ = *generalFlag;
    userSettings_ = std::move(userSettings);
    columns_ = columns;
    // The lines read become the rows as they are, widened to the column
    // count; only the rows the file does not reach are made anew.
    if (hasTitles) {
        for (PhoneBookRow& row : tableRows) {
            if (row.size() != columns_) row.Resize(columns_);
        }
        rows_ = std::move(tableRows);
    } else {
        PhoneBookRow titles = std::move(rows_[0]);
        titles.Resize(columns_);
        rows_.clear();
        rows_.push_back(std::move(titles));
    }
    if (rows_.size() < 2) rows_.resize(2, PhoneBookRow(columns_));
    IndexAllRows();

    if (layout != nullptr) {
        if (!hasLayout) return false;
        if (!ApplyLayout(fields, columns_, workArea, *layout)) return false;
    }
    SortEntries(0, true);
    return true;
}

bool PhoneBookTable::LoadPhoneBook(const std::string& path, PhoneBookLayout* layout, WorkArea workArea) {
    std::string bytes;
    try {
        bytes = ReadFileBytes(path);
    } catch (const std::system_error&) {
        unreadable_.NoteUnreadable(path);
        return false;
    }
    bool tooLarge = false;
    const bool whole = LoadText(bytes, layout, workArea, tooLarge);
    if (tooLarge) {
        unreadable_.NoteUnreadable(path);
    } else {
        unreadable_.Clear();
    }
    return whole;
}

std::string PhoneBookTable::Serialise(const PhoneBookLayout& layout) const {
    // One buffer reserved up front: the rows' lines are kept as they are
    // written, so only the settings lines are estimated.
    std::size_t size = 256 + (columns_ + rows_.size() + 2) * (std::strlen(kDefaultFontEntry) + 3) + columns_ * 12;
    for (const std::string& value : userSettings_) size += value.size() + 3;
    for (const PhoneBookRow& row : rows_) size += row.Line().size() + 2;
    std::string out;
    out.reserve(size);
    WriteText(layout, out, static_cast<std::size_t>(-1), [](std::string&) {});
    return out;
}

void PhoneBookTable::WriteText(const PhoneBookLayout& layout, std::string& out, std::size_t piece,
                               const std::function<void(std::string&)>& flush) const {
    // The settings lines are built from their parts in place; none of their
    // fields but the font entries (which hold commas) and the user settings
    // needs quotes.

    out.append(kGeneralSettings).append(generalFlag_ ? ",1\r\n" : ",0\r\n");

    std::string quotedFont;
    AppendCommaField(quotedFont, kDefaultFontEntry);
    const auto appendFontLine = [&](const char* keyword, std::size_t count) {
        out.append(keyword);
        for (std::size_t i = 0; i < count; ++i) out.append(",").append(quotedFont);
        out.append("\r\n");
    };
    appendFontLine(kFontColSettings, columns_);
    appendFontLine(kFontRowSettings, rows_.size());
    if (out.size() >= piece) flush(out);

    out.append(kUserSettings);
    for (const std::string& value : userSettings_) {
        out.push_back(',');
        AppendCommaField(out, value);
    }
    out.append("\r\n");

    const auto appendNumber = [&](std::int32_t value) {
        char digits[16];
        const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
        out.append(digits, static_cast<std::size_t>(end - digits));
    };
    appendNumber(layout.width);
    out.push_back(',');
    appendNumber(layout.height);
    for (std::size_t i = 0; i < columns_; ++i) {
        out.push_back(',');
        appendNumber(i < layout.columnWidths.size() ? layout.columnWidths[i] : kDefaultColumnWidth);
    }
    out.push_back(',');
    appendNumber(layout.left);
    out.push_back(',');
    appendNumber(layout.top);
    out.append("\r\n");

    for (const PhoneBookRow& row : rows_) {
        AppendRowLine(out, row);
        if (out.size() >= piece) flush(out);
    }
    flush(out);
}

std::optional<std::string> PhoneBookTable::SavePhoneBook(const std::string& path, const PhoneBookLayout& layout) {
    try {
        const std::string notice = unreadable_.BeforeSave(path);
        if (!notice.empty()) pendingNotice_ = notice;
        // The text goes to the file in pieces of about 256 KiB built in one
        // reused buffer, so that no copy of the whole file is held; smaller
        // pieces cost a write() each, which shows beside the save's fsync.
        WriteFileAtomically(path, [&](const ByteWriter& write) {
            constexpr std::size_t kPiece = 256 * 1024;
            std::string buffer;
            buffer.reserve(kPiece + 4096);
            WriteText(layout, buffer, kPiece, [&](std::string& text) {
                write(text);
                text.clear();
            });
        });
    } catch (const std::system_error&) {
        throw UserError("Can't write to file:\r" + path);
    }
    if (pendingNotice_.empty()) return std::nullopt;
    return std::exchange(pendingNotice_, std::string());
}

std::optional<std::string> OpenPhoneBookAtStartup(PhoneBookTable& table, const std::string& path,
                                                  PhoneBookLayout& layout, WorkArea workArea) {
    (void)RemoveStrayTemporaryFiles(path);
    if (PathExists(path)) {
        // The result is not needed: a partly read file leaves its rows in
        // the table, and an unreadable one is kept aside at the next save.
        (void)table.LoadPhoneBook(path, &layout, workArea);
        return std::nullopt;
    }
    try {
        return table.SavePhoneBook(path, layout);
    } catch (const UserError& e) {
        return std::string(e.what());
    }
}
