/*
 * Works out every given number's written forms under one NumberForms into a hash map, once per
 * distinct number. Find looks a string_view up without making a std::string, through the
 * transparent hash and std::equal_to<>.
 */
#include "app/calllog/PreparedNumberForms.h"

PreparedNumberForms::PreparedNumberForms(const NumberForms& forms, const std::vector<std::string>& numbers,
                                         const std::stop_token& stop)
    : country_(forms.Country()) {
    forms_.reserve(numbers.size());
    for (const std::string& number : numbers) {
        // Once a stop is requested, the map keeps only the numbers done so far.
        if (stop.stop_requested()) return;
        if (forms_.find(number) != forms_.end()) continue;
        forms_.emplace(number, forms.FormsOf(number));
    }
}

const NumberForms::WrittenForms* PreparedNumberForms::Find(std::string_view number) const {
    const auto found = forms_.find(number);
    return found == forms_.end() ? nullptr : &found->second;
}
