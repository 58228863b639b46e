/*
 * Captures a copy of the NumberForms and hands each international digit string to ToNational with
 * a '+' in front.
 */
#include "app/blocking/NationalFormForLists.h"

#include <optional>
#include <string>
#include <string_view>

ToNationalForm NationalFormForLists(const NumberForms& forms) {
    if (!forms.HasCountry()) return {};
    return [forms](std::string_view internationalDigits) -> std::optional<std::string> {
        return forms.ToNational("+" + std::string(internationalDigits));
    };
}
