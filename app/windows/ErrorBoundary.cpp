#include "app/windows/ErrorBoundary.h"

#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

#include "app/files/UserError.h"
#include "app/windows/UserDialogs.h"

namespace ui {

namespace {

constexpr const char* kInternalError =
    "The program could not finish this step because of an internal error. "
    "The details were written to standard error.";
constexpr const char* kOutOfMemory = "There is not enough memory to finish this step.";

// The text for the user: a UserError's own text; for anything else (a fault
// of the program, a text of the C++ library) a plain sentence, with the
// technical text on standard error.
std::string TextOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const UserError& e) {
        return e.what();
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "BrisaRinglore: out of memory\n");
        return kOutOfMemory;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "BrisaRinglore: internal error: %s\n", e.what());
        return kInternalError;
    } catch (...) {
        std::fprintf(stderr, "BrisaRinglore: internal error: an exception of unknown type\n");
        return kInternalError;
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
