#pragma once
// Call-log pages for the tests and the benchmark.

#include <string>
#include <vector>

namespace webtest {

// Three calls, newest first, with the refresh script (5 minutes) and cells
// that need escaping; testdata/web/page_three_calls.txt holds its lines.
std::vector<std::string> SamplePageLines();
std::string SampleResponse();

// A page of `calls` generated calls with the refresh script.
std::vector<std::string> PageOfCalls(int calls);

}  // namespace webtest
