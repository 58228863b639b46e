/*
 * Rebuilds the served page in a fixed order: stop the server, put in the new response, and start
 * again only when enabled. The line form is first made into full response bytes.
 */
#include "app/web/CallLogPageRebuild.h"

#include <utility>

#include "app/web/PageResponse.h"
#include "app/web/PageServer.h"

void RebuildCallLogPage(PageServer& server, const std::vector<std::string>& lines, bool serverEnabled) {
    RebuildCallLogPageResponse(server, PageResponseBytes(lines), serverEnabled);
}

void RebuildCallLogPageResponse(PageServer& server, std::string response, bool serverEnabled) {
    server.Stop();
    server.SetResponse(std::move(response));
    if (serverEnabled) server.Start();
}
