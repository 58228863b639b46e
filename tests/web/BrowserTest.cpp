// Real clients load the page: curl prints it, headless Chromium builds its DOM.

#include <gtest/gtest.h>

#include "app/web/PageServer.h"
#include "tests/support/Files.h"
#include "tests/web/LoopbackClient.h"

namespace {

using webtest::ProgramExists;
using webtest::RunCommand;

// Before each test, a server with the sample page is started on a port the system picks, and url
// points at that port on 127.0.0.1.
class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        PageServer::Options options;
        options.port = 0;
        server = std::make_unique<PageServer>(options);
        // The page is set before Start; a server with no page writes nothing to its clients.
        server->SetPage(webtest::SamplePageLines());
        server->Start();
        url = "http://127.0.0.1:" + std::to_string(server->Port()) + "/";
    }

    std::unique_ptr<PageServer> server;
    std::string url;
};

// The body starts after the first blank line, found as CRLF CRLF; the +4 skips those four bytes.
std::string Body(const std::string& response) { return response.substr(response.find("\r\n\r\n") + 4); }

TEST_F(BrowserTest, CurlPrintsThePage) {
    if (!ProgramExists("/usr/bin/curl")) GTEST_SKIP() << "curl is not installed";
    // 2>&1 folds curl's error text into output, so a non-zero status is shown with its reason.
    // --max-time bounds how long the test can hang.
    const auto result = RunCommand("/usr/bin/curl --silent --show-error --max-time 20 " + url + " 2>&1");
    EXPECT_EQ(result.status, 0) << result.output;
    // curl prints only the body, so it is compared with the sample response minus its header
    // block.
    EXPECT_EQ(result.output, Body(webtest::SampleResponse()));

    // --head sends a HEAD request, and curl prints the header lines the server answers with.
    const auto headers = RunCommand("/usr/bin/curl --silent --max-time 20 --head " + url);
    EXPECT_NE(headers.output.find("HTTP/1.0 200 OK\r\n"), std::string::npos) << headers.output;
    EXPECT_NE(headers.output.find("Content-Type: text/html; charset=windows-1252\r\n"), std::string::npos);
}

TEST_F(BrowserTest, HeadlessChromiumHoldsTheRowsInItsDom) {
    if (!ProgramExists("/usr/bin/chromium")) GTEST_SKIP() << "chromium is not installed";
    // Chromium gets a profile folder of its own for this run.
    testsupport::TempFolder profile;
    // timeout 120 ends a hung browser. The --disable flags cut background network traffic,
    // --dump-dom prints the DOM built from the page, and stderr is discarded so output holds only
    // the DOM.
    const auto result = RunCommand(
        "timeout 120 /usr/bin/chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run "
        "--disable-background-networking --disable-component-update --disable-sync --user-data-dir=" +
        profile.Path() + " --dump-dom " + url + " 2>/dev/null");
    // ASSERT stops here because without a DOM the checks below would mean nothing.
    ASSERT_EQ(result.status, 0);
    const std::string& dom = result.output;
    EXPECT_NE(dom.find("<title>Brisa Ringlore XP Call Log</title>"), std::string::npos) << dom;
    EXPECT_NE(dom.find("Last Server Update Time: 14:05:09"), std::string::npos);
    // The rows in order, newest first; names shown as text; the page's
    // Windows-1252 e-acute arrives as the character (UTF-8 in the dump).
    const std::string rows[] = {
        "<td width=\"20%\" align=\"center\">01632 960123</td>",
        "<td width=\"20%\" align=\"center\">Smith &amp; Sons &lt;Ltd&gt;</td>",
        "<td width=\"20%\" align=\"center\">0800 123456</td>",
        "<td width=\"20%\" align=\"center\">Caf\xc3\xa9 \"Rouge\"</td>",
        "<td width=\"20%\" align=\"center\">Withheld</td>",
    };
    // Each search starts where the previous row was found, so the rows must appear in this order.
    // A missing row leaves the position unchanged, so the later rows are still checked.
    std::size_t at = 0;
    for (const auto& row : rows) {
        const std::size_t found = dom.find(row, at);
        EXPECT_NE(found, std::string::npos) << row;
        if (found != std::string::npos) at = found;
    }
    // The whole DOM is searched for the company value, to check that its column is dropped.
    EXPECT_EQ(dom.find("ACME"), std::string::npos) << "the company column is not shown";
}

}  // namespace
