#include "app/windows/ErrorBoundary.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "app/windows/UserDialogs.h"

namespace ui {

namespace {

std::string TextOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "An unknown error occurred.";
    }
}

}  // namespace

void ReportException(QWidget* parent, std::exception_ptr error) noexcept {
    std::string text;
    try {
        text = TextOf(error);
        ShowMessage(parent, text, BoxKind::Error);
    } catch (...) {
        // The box itself failed (out of memory, say): the text still reaches
        // standard error, and the program goes on.
        std::fprintf(stderr, "BrisaRinglore: %s\n", text.c_str());
    }
}

}  // namespace ui
