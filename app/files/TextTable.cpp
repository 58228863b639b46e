#include "app/files/TextTable.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "app/files/CellText.h"
#include "app/files/TableLimit.h"

namespace {

std::size_t CellsIn(std::string_view line) {
    const auto tabs = static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t'));
    return tabs + (!line.empty() && line.back() != '\t' ? 1 : 0);
}

// How often `byte` occurs in `text`, through the C library's scan.
std::size_t CountByte(std::string_view text, char byte) {
    std::size_t count = 0;
    const char* const end = text.data() + text.size();
    for (const char* p = text.data(); (p = static_cast<const char*>(std::memchr(p, byte, end - p))); ++p) ++count;
    return count;
}

// The text of cell `column` of a line, empty past its last cell.
std::string_view LineCell(std::string_view line, std::size_t column) {
    for (; column > 0; --column) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) return {};
        line.remove_prefix(tab + 1);
    }
    return line.substr(0, line.find('\t'));
}

}  // namespace

TextTable::TextTable(std::size_t rows, std::size_t columns) : columns_(columns), loaded_(rows) {}

const TextTable::Row& TextTable::RowAt(std::size_t row) const {
    if (row == 0 || row > added_.size()) return loaded_.at(row == 0 ? 0 : row - added_.size());
    return added_[added_.size() - row];
}

TextTable::Row& TextTable::RowAt(std::size_t row) {
    return const_cast<Row&>(static_cast<const TextTable&>(*this).RowAt(row));
}

std::string_view TextTable::SpanText(const Span& span) const {
    if (span.at & kInBlock) return {block_.data() + (span.at & ~kInBlock), span.length};
    return {arena_.data() + span.at, span.length};
}

std::string_view TextTable::CellOf(const Row& row, std::size_t column) const {
    if (row.state < kNotVerbatim) return SpanText(edited_[row.state][column]);
    return LineCell(LineOf(row), column);
}

std::string_view TextTable::Cell(std::size_t column, std::size_t row) const {
    const Row& r = RowAt(row);
    if (column >= columns_) throw std::out_of_range("no such column");
    return CellOf(r, column);
}

std::vector<std::string_view> TextTable::RowCells(std::size_t row) const {
    std::vector<std::string_view> cells;
    RowCells(row, cells);
    return cells;
}

void TextTable::RowCells(std::size_t row, std::vector<std::string_view>& cells) const {
    const Row& r = RowAt(row);
    cells.assign(columns_, std::string_view());
    if (r.state < kNotVerbatim) {
        for (std::size_t column = 0; column < columns_; ++column) cells[column] = SpanText(edited_[r.state][column]);
        return;
    }
    std::string_view line = LineOf(r);
    for (std::size_t column = 0; column < columns_ && !line.empty(); ++column) {
        const std::size_t tab = line.find('\t');
        cells[column] = line.substr(0, tab);
        if (tab == std::string_view::npos) break;
        line.remove_prefix(tab + 1);
    }
}

bool TextTable::RowIsBlank(std::size_t row) const {
    const Row& r = RowAt(row);
    if (r.state >= kNotVerbatim) return LineOf(r).find_first_not_of('\t') == std::string_view::npos;
    const std::vector<Span>& cells = edited_[r.state];
    return std::all_of(cells.begin(), cells.end(), [](const Span& s) { return s.length == 0; });
}

std::vector<TextTable::Span>& TextTable::EditableCells(Row& row) {
    if (row.state < kNotVerbatim) return edited_[row.state];
    std::vector<Span> cells(columns_);
    std::string_view line = LineOf(row);
    std::uint64_t at = row.begin;
    for (std::size_t column = 0; column < columns_ && !line.empty(); ++column) {
        const std::size_t tab = line.find('\t');
        const std::size_t length = tab == std::string_view::npos ? line.size() : tab;
        cells[column] = {at | kInBlock, length};
        if (tab == std::string_view::npos) break;
        line.remove_prefix(tab + 1);
        at += tab + 1;
    }
    row.state = static_cast<std::uint32_t>(edited_.size());
    edited_.push_back(std::move(cells));
    return edited_.back();
}

void TextTable::SetCell(std::size_t column, std::size_t row, std::string_view text) {
    Row& r = RowAt(row);
    if (column >= columns_) throw std::out_of_range("no such column");
    Span& cell = EditableCells(r)[column];
    cell = {arena_.size(), text.size()};
    arena_.append(text);
}

void TextTable::InsertRowAtOne() { added_.emplace_back(); }

bool TextTable::Load(std::string text) {
    if (const void* nul = std::memchr(text.data(), '\0', text.size())) {
        text.resize(static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()));
    }
    // The lines and the column count first: a file of odd shape is refused
    // before anything is built.
    TextTable loaded(0, columns_);
    std::vector<std::size_t> reached;  // the cells of the lines that fall on existing rows
    std::vector<std::size_t> cellCounts;  // of each line
    const char* const bytes = text.data();
    const std::size_t size = text.size();
    // Room for every line at once, exact for a file of one kind of line end:
    // grown by doubling, the index would take up to twice its size.
    const std::size_t breaks = std::max(CountByte(text, '\n'), CountByte(text, '\r'));
    loaded.loaded_.reserve(breaks + 1);
    cellCounts.reserve(breaks + 1);
    for (std::size_t start = 0; start < size;) {
        // The line's end and its TABs through the C library's scans: the
        // text holds no NUL, and std::string keeps one after its last byte.
        const std::size_t end = start + std::strcspn(bytes + start, "\r\n");
        const std::string_view line(bytes + start, end - start);
        const std::size_t tabs = CountByte(line, '\t');
        const std::size_t cells = tabs + (!line.empty() && line.back() != '\t' ? 1 : 0);
        loaded.columns_ = std::max(loaded.columns_, cells);
        if (loaded.loaded_.size() < RowCount()) reached.push_back(cells);
        cellCounts.push_back(cells);
        const bool crlf = end + 1 < size && bytes[end] == '\r' && bytes[end + 1] == '\n';
        if (line.size() <= 0xFFFF'FFFFu) {
            const bool verbatim = crlf && !line.empty() && line.back() == '\t';
            loaded.loaded_.push_back({start, static_cast<std::uint32_t>(line.size()), verbatim ? kVerbatim : kNotVerbatim});
        } else {
            // A line too long for the index: its cells as spans into the block.
            std::vector<Span> spans;
            for (std::size_t at = start; at < end;) {
                const std::size_t tab = std::min(text.find('\t', at), end);
                spans.push_back({at | kInBlock, tab - at});
                at = tab + 1;
            }
            loaded.loaded_.push_back({start, 0, static_cast<std::uint32_t>(loaded.edited_.size())});
            loaded.edited_.push_back(std::move(spans));
        }
        start = end + (crlf ? 2 : 1);
    }
    if (!TableFitsCellLimit(std::max(RowCount(), loaded.loaded_.size()), loaded.columns_)) return false;

    loaded.block_ = std::move(text);
    for (std::vector<Span>& spans : loaded.edited_) spans.resize(loaded.columns_);
    // A line goes back as it is only when it holds exactly one TAB-ended
    // cell per column.
    for (std::size_t j = 0; j < cellCounts.size(); ++j) {
        Row& row = loaded.loaded_[j];
        if (row.state == kVerbatim && cellCounts[j] != loaded.columns_) row.state = kNotVerbatim;
    }
    // What the lines do not reach keeps its contents.
    if (RowCount() > loaded.loaded_.size()) loaded.loaded_.resize(RowCount());
    for (std::size_t j = 0; j < RowCount(); ++j) {
        for (std::size_t column = j < reached.size() ? reached[j] : 0; column < columns_; ++column) {
            const std::string_view kept = Cell(column, j);
            if (!kept.empty()) loaded.SetCell(column, j, kept);
        }
    }
    *this = std::move(loaded);
    return true;
}

void TextTable::AppendEncoded(std::string& out, const Row& row) const {
    const std::size_t at = out.size();
    std::size_t size = 2 + columns_;
    if (row.state < kNotVerbatim) {
        for (const Span& span : edited_[row.state]) size += span.length;
    } else {
        size += LineOf(row).size();  // at most one byte more than needed
    }
    out.resize(at + size);
    char* p = out.data() + at;
    if (row.state < kNotVerbatim) {
        // Bytes that would split a cell or a row, or end the file's text,
        // are written as spaces.
        const CellByteMap& cellByte = CellByteMapOf(CellBytes::Separators);
        for (const Span& span : edited_[row.state]) {
            for (const char c : SpanText(span)) *p++ = cellByte[static_cast<unsigned char>(c)];
            *p++ = '\t';
        }
    } else {
        // A line of the block holds no TAB inside a cell: its cells, then
        // one TAB for each cell it does not reach.
        const std::string_view line = LineOf(row);
        std::memcpy(p, line.data(), line.size());
        p += line.size();
        std::size_t cells = CellsIn(line);
        if (!line.empty() && line.back() != '\t') *p++ = '\t';
        for (; cells < columns_; ++cells) *p++ = '\t';
    }
    *p++ = '\r';
    *p++ = '\n';
    out.resize(static_cast<std::size_t>(p - out.data()));
}

void TextTable::Write(const ByteWriter& write) const {
    constexpr std::size_t kPiece = 64 * 1024;
    std::string buffer;
    buffer.reserve(kPiece + 1024);
    std::uint64_t runBegin = 0;
    std::uint64_t runEnd = 0;
    const auto flushRun = [&] {
        if (runEnd > runBegin) write(std::string_view(block_.data() + runBegin, runEnd - runBegin));
        runBegin = runEnd = 0;
    };
    const auto put = [&](const Row& row) {
        if (row.state == kVerbatim) {
            if (runEnd == runBegin || row.begin != runEnd) {
                if (!buffer.empty()) {
                    write(buffer);
                    buffer.clear();
                }
                flushRun();
                runBegin = row.begin;
            }
            runEnd = row.begin + row.length + 2;
            return;
        }
        flushRun();
        AppendEncoded(buffer, row);
        if (buffer.size() >= kPiece) {
            write(buffer);
            buffer.clear();
        }
    };
    for (std::size_t row = 0; row < RowCount(); ++row) put(RowAt(row));
    flushRun();
    if (!buffer.empty()) write(buffer);
}

std::string TextTable::Text() const {
    std::string out;
    Write([&out](std::string_view piece) { out.append(piece); });
    return out;
}
