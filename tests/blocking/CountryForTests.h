#pragma once
// A country function for the tests: numbers of country code 44 lose it and
// gain the trunk digit 0; any other country is written as dialled from here
// ("00" and the digits), the way such calls arrive.

#include <optional>
#include <string>
#include <string_view>

#include "app/blocking/ListRule.h"

namespace blockingtest {

inline const ToNationalForm kUnitedKingdom = [](std::string_view digits) -> std::optional<std::string> {
    if (digits.starts_with("44")) return "0" + std::string(digits.substr(2));
    if (digits.empty()) return std::nullopt;
    return "00" + std::string(digits);
};

}  // namespace blockingtest
