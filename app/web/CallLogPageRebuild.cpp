#include "app/web/CallLogPageRebuild.h"

#include "app/web/PageServer.h"

void RebuildCallLogPage(PageServer& server, const std::vector<std::string>& lines, bool serverEnabled) {
    server.Stop();
    server.SetPage(lines);
    if (serverEnabled) server.Start();
}
