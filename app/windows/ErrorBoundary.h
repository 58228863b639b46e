#pragma once
// The boundary around every handler of the program: an exception ends the
// handler where it was thrown, its text is shown in a message box and the
// program goes on. Nothing thrown ever leaves a Qt slot or reaches the
// control library.
#include <exception>
#include <utility>

class QWidget;

namespace ui {

// Shows the text of the exception `error` in an error box. Never throws.
void ReportException(QWidget* parent, std::exception_ptr error) noexcept;

template <class Handler>
void Guarded(QWidget* parent, Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        ReportException(parent, std::current_exception());
    }
}

}  // namespace ui
