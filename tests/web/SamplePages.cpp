/*
 * Builds the call-log pages the web tests and the benchmark use. Fixed or generated rows go into a
 * CallLogPageContent with the refresh script set to 5 minutes. BuildCallLogPageLines turns that
 * content into lines, and SampleResponse wraps those lines with PageResponseBytes.
 */
#include "tests/web/SamplePages.h"

#include "app/web/CallLogPage.h"
#include "app/web/PageResponse.h"

namespace webtest {

std::vector<std::string> SamplePageLines() {
    const std::vector<CallGridRow> rows = {
        {"12/03/2024", "14:02:11", "IN", "01632 960123", "Smith & Sons <Ltd>", "ACME", "00:01:05"},
        {"12/03/2024", "13:40:00", "OUT", "0800 123456", "Caf\xe9 \"Rouge\"", "", "00:10:00"},
        {"11/03/2024", "09:15:30", "IN", "Withheld", "", "", "00:00:42"},
    };
    CallLogPageContent content;
    content.rows = rows;
    content.refreshScript = true;
    content.refreshMinutes = 5;
    content.updateTime = "14:05:09";
    return BuildCallLogPageLines(content);
}

std::string SampleResponse() { return PageResponseBytes(SamplePageLines()); }

std::vector<std::string> PageOfCalls(int calls) {
    std::vector<CallGridRow> rows;
    for (int i = 0; i < calls; ++i) {
        // For i = 3 this gives time 10:13:00, direction OUT (odd i), number 01632961003, name
        // "Caller & Co 3" and duration 00:03:00. i % 50 keeps the minutes within 10..59, and i %
        // 10 keeps a single digit after "00:0".
        rows.push_back({"01/02/2024", "10:" + std::to_string(10 + i % 50) + ":00", i % 2 ? "OUT" : "IN",
                        "0163296" + std::to_string(1000 + i), "Caller & Co " + std::to_string(i), "ACME",
                        "00:0" + std::to_string(i % 10) + ":00"});
    }
    CallLogPageContent content;
    content.rows = rows;
    content.refreshScript = true;
    content.refreshMinutes = 5;
    content.updateTime = "10:00:00";
    return BuildCallLogPageLines(content);
}

}  // namespace webtest
