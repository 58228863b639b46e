#include "app/phonebook/PhoneBookRow.h"

#include <cstring>

#include "app/phonebook/CommaText.h"

namespace {

// A cell's start with this bit set is in the quoted cells' texts; without
// it, the cell is its own field in the line, which then holds no comma.
constexpr std::uint32_t kQuoted = std::uint32_t{1} << 31;

}  // namespace

template <typename CellTexts>
PhoneBookRow PhoneBookRow::Build(const CellTexts& texts) {
    // The block's size is counted first, so that a row costs one allocation
    // of exactly its size.
    const std::size_t count = texts.size();
    // A line of one empty field is written as a pair of quotes.
    const bool oneEmpty = count == 1 && texts[0].empty();
    std::size_t lineBytes = oneEmpty ? 2 : (count > 0 ? count - 1 : 0);
    std::size_t quotedBytes = 0;
    if (!oneEmpty) {
        for (const auto& text : texts) {
            const std::size_t field = CommaFieldSize(text);
            lineBytes += field;
            // Only a quoted field differs in length from its text.
            if (field != text.size()) quotedBytes += text.size();
        }
    }

    PhoneBookRow row;
    row.count_ = static_cast<std::uint32_t>(count);
    row.lineLength_ = static_cast<std::uint32_t>(lineBytes);
    std::string& block = row.block_;
    const std::size_t startsBytes = count * sizeof(std::uint32_t);
    block.reserve(startsBytes + lineBytes + quotedBytes);
    block.resize(startsBytes);
    const auto setStart = [&block](std::size_t i, std::size_t start) {
        const auto value = static_cast<std::uint32_t>(start);
        std::memcpy(block.data() + i * sizeof value, &value, sizeof value);
    };
    if (oneEmpty) {
        block.append("\"\"");
        setStart(0, kQuoted | lineBytes);
        return row;
    }
    std::size_t quotedAt = lineBytes;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) block.push_back(',');
        const std::size_t at = block.size();
        AppendCommaField(block, texts[i]);
        if (block.size() - at != texts[i].size()) {
            setStart(i, kQuoted | quotedAt);
            quotedAt += texts[i].size();
        } else {
            setStart(i, at - startsBytes);
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t start = row.StartOf(i);
        if ((start & kQuoted) != 0) block.append(texts[i]);
    }
    return row;
}

PhoneBookRow::PhoneBookRow(std::size_t cells) : PhoneBookRow(Build(std::vector<std::string_view>(cells))) {}

PhoneBookRow::PhoneBookRow(const std::vector<std::string>& cells) : PhoneBookRow(Build(cells)) {}

PhoneBookRow::PhoneBookRow(const std::vector<std::string_view>& cells) : PhoneBookRow(Build(cells)) {}

std::uint32_t PhoneBookRow::StartOf(std::size_t i) const {
    std::uint32_t start = 0;
    std::memcpy(&start, block_.data() + i * sizeof start, sizeof start);
    return start;
}

std::string_view PhoneBookRow::TextBytes() const {
    return std::string_view(block_).substr(count_ * sizeof(std::uint32_t));
}

std::string_view PhoneBookRow::operator[](std::size_t i) const {
    const std::string_view bytes = TextBytes();
    const std::uint32_t start = StartOf(i);
    if ((start & kQuoted) == 0) {
        // An unquoted field runs to the next comma or the line's end.
        const std::string_view rest = bytes.substr(start, lineLength_ - start);
        return rest.substr(0, rest.find(','));
    }
    // A quoted cell's text runs to the next quoted cell's or the block's end.
    const std::size_t begin = start & ~kQuoted;
    std::size_t end = bytes.size();
    for (std::size_t next = i + 1; next < count_; ++next) {
        const std::uint32_t later = StartOf(next);
        if ((later & kQuoted) != 0) {
            end = later & ~kQuoted;
            break;
        }
    }
    return bytes.substr(begin, end - begin);
}

void PhoneBookRow::Set(std::size_t i, std::string_view text) {
    std::vector<std::string_view> texts;
    texts.reserve(count_);
    for (std::size_t c = 0; c < count_; ++c) texts.push_back(c == i ? text : (*this)[c]);
    *this = Build(texts);
}

void PhoneBookRow::Resize(std::size_t cells) {
    std::vector<std::string_view> texts;
    texts.reserve(cells);
    for (std::size_t c = 0; c < cells; ++c) texts.push_back(c < count_ ? (*this)[c] : std::string_view());
    *this = Build(texts);
}

std::vector<std::string> PhoneBookRow::Texts() const {
    std::vector<std::string> texts;
    texts.reserve(count_);
    for (std::size_t c = 0; c < count_; ++c) texts.emplace_back((*this)[c]);
    return texts;
}
