#pragma once
// The written forms of many numbers worked out ahead for one country, so
// that the call-log filter finds them ready instead of parsing every number
// when digits are first typed. Made on a worker thread, then only read
// (from any thread).

#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/numbers/NumberForms.h"

class PreparedNumberForms {
public:
    // Works out the forms of `numbers` (repeats are worked out once); stops
    // early, leaving the rest out, once `stop` is requested.
    PreparedNumberForms(const NumberForms& forms, const std::vector<std::string>& numbers,
                        const std::stop_token& stop = {});

    const std::string& Country() const { return country_; }
    // The forms of a number given when this was made; null for any other.
    const NumberForms::WrittenForms* Find(std::string_view number) const;
    std::size_t Size() const { return forms_.size(); }

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::string country_;
    std::unordered_map<std::string, NumberForms::WrittenForms, TextHash, std::equal_to<>> forms_;
};
