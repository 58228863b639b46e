#pragma once
#include <string_view>
#include <vector>

// Splits the text of a whole file into lines, the way every file of the
// program is read: a line ends at CR, at LF or at CR LF (counted once), a line
// break at the very end makes no empty last line, and a NUL byte ends the
// text. The views point into `text`.
std::vector<std::string_view> SplitLines(std::string_view text);
