#pragma once
// The reference files of the app's stores under testdata/app.

#include <string>

#include "tests/support/Files.h"

inline std::string Golden(const std::string& name) {
    return testsupport::ReadFile(std::string(BR_TESTDATA_DIR) + "/app/" + name);
}
