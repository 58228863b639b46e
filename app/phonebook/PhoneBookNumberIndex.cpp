#include "app/phonebook/PhoneBookNumberIndex.h"

#include <algorithm>
#include <optional>

namespace {

// The Number as the dialled-number match compares it, or nothing when it
// holds no digit (a blank Number would otherwise name every dialled number).
std::optional<std::string> DialledKey(std::string_view number) {
    std::string key;
    key.reserve(number.size());
    bool hasDigit = false;
    for (const char c : number) {
        if (c == ' ' || c == '-') continue;
        if (c >= '0' && c <= '9') hasDigit = true;
        key.push_back(c);
    }
    if (!hasDigit) return std::nullopt;
    return key;
}

}  // namespace

PhoneBookNumberIndex::RowId PhoneBookNumberIndex::NewId() {
    if (!freeIds_.empty()) {
        const RowId id = freeIds_.back();
        freeIds_.pop_back();
        return id;
    }
    rowOf_.push_back(0);
    return static_cast<RowId>(rowOf_.size() - 1);
}

void PhoneBookNumberIndex::FreeId(RowId id) { freeIds_.push_back(id); }

void PhoneBookNumberIndex::Insert(Map& map, std::string key, RowId id) {
    map[std::move(key)].push_back(id);
}

void PhoneBookNumberIndex::Erase(Map& map, std::string_view key, RowId id) {
    const auto found = map.find(key);
    if (found == map.end()) return;
    std::vector<RowId>& ids = found->second;
    if (const auto at = std::find(ids.begin(), ids.end(), id); at != ids.end()) {
        *at = ids.back();
        ids.pop_back();
    }
    if (ids.empty()) map.erase(found);
}

void PhoneBookNumberIndex::Add(RowId id, std::string_view number) {
    Insert(exact_, std::string(number), id);
    if (auto key = DialledKey(number)) Insert(dialled_, std::move(*key), id);
}

void PhoneBookNumberIndex::Remove(RowId id, std::string_view number) {
    Erase(exact_, number, id);
    if (const auto key = DialledKey(number)) Erase(dialled_, *key, id);
}

int PhoneBookNumberIndex::FirstExact(std::string_view number) const {
    const auto found = exact_.find(number);
    if (found == exact_.end()) return -1;
    std::size_t first = static_cast<std::size_t>(-1);
    for (const RowId id : found->second) first = std::min(first, rowOf_[id]);
    return static_cast<int>(first);
}

int PhoneBookNumberIndex::LastDialledPrefix(std::string_view dialled) const {
    int last = -1;
    for (std::size_t length = 1; length <= dialled.size(); ++length) {
        const auto found = dialled_.find(dialled.substr(0, length));
        if (found == dialled_.end()) continue;
        for (const RowId id : found->second) last = std::max(last, static_cast<int>(rowOf_[id]));
    }
    return last;
}

void PhoneBookNumberIndex::Clear() {
    exact_.clear();
    dialled_.clear();
    rowOf_.clear();
    freeIds_.clear();
}
