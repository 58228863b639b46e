#pragma once
#include <stdexcept>
#include <string>

// An error whose text is shown to the user as it stands. The handler
// boundary of the program catches it, shows what() in a message box and lets
// the program go on; the rest of the interrupted handler does not run.
class UserError : public std::runtime_error {
public:
    explicit UserError(const std::string& text) : std::runtime_error(text) {}
};
