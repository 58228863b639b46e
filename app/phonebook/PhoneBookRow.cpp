#include "app/phonebook/PhoneBookRow.h"

#include <cstring>

namespace {

// A row built from its cell texts in one exactly sized block.
template <typename Texts>
std::string BlockOf(const Texts& texts) {
    std::size_t bytes = 0;
    for (const auto& text : texts) bytes += text.size();
    std::string block;
    block.reserve(texts.size() * sizeof(std::uint32_t) + bytes);
    std::uint32_t end = 0;
    for (const auto& text : texts) {
        end += static_cast<std::uint32_t>(text.size());
        block.append(reinterpret_cast<const char*>(&end), sizeof end);
    }
    for (const auto& text : texts) block.append(text);
    return block;
}

}  // namespace

PhoneBookRow::PhoneBookRow(std::size_t cells)
    : count_(static_cast<std::uint32_t>(cells)), block_(cells * sizeof(std::uint32_t), '\0') {}

PhoneBookRow::PhoneBookRow(const std::vector<std::string>& cells)
    : count_(static_cast<std::uint32_t>(cells.size())), block_(BlockOf(cells)) {}

std::size_t PhoneBookRow::EndOf(std::size_t i) const {
    std::uint32_t end = 0;
    std::memcpy(&end, block_.data() + i * sizeof end, sizeof end);
    return end;
}

std::string_view PhoneBookRow::TextBytes() const {
    return std::string_view(block_).substr(count_ * sizeof(std::uint32_t));
}

std::string_view PhoneBookRow::operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : EndOf(i - 1);
    return TextBytes().substr(begin, EndOf(i) - begin);
}

void PhoneBookRow::Set(std::size_t i, std::string_view text) {
    std::vector<std::string_view> texts;
    texts.reserve(count_);
    for (std::size_t c = 0; c < count_; ++c) texts.push_back(c == i ? text : (*this)[c]);
    block_ = BlockOf(texts);
}

void PhoneBookRow::Resize(std::size_t cells) {
    std::vector<std::string_view> texts;
    texts.reserve(cells);
    for (std::size_t c = 0; c < cells; ++c) texts.push_back(c < count_ ? (*this)[c] : std::string_view());
    std::string block = BlockOf(texts);
    block_ = std::move(block);
    count_ = static_cast<std::uint32_t>(cells);
}

std::vector<std::string> PhoneBookRow::Texts() const {
    std::vector<std::string> texts;
    texts.reserve(count_);
    for (std::size_t c = 0; c < count_; ++c) texts.emplace_back((*this)[c]);
    return texts;
}
