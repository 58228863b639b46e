#include "app/numbers/NumberLibraryWarmUp.h"

#include <utility>

#include "app/numbers/NumberForms.h"

NumberLibraryWarmUp::NumberLibraryWarmUp(std::string country) {
    if (country.empty()) {
        done_.store(true, std::memory_order_release);
        return;
    }
    thread_ = std::thread([this, country = std::move(country)] {
        const NumberForms forms(country);
        // Any text does: the parse builds the library's tables and the
        // patterns the later parses use.
        (void)forms.FormsOf("+44 1632 960333");
        done_.store(true, std::memory_order_release);
    });
}

NumberLibraryWarmUp::~NumberLibraryWarmUp() {
    if (thread_.joinable()) thread_.join();
}
