#pragma once
// The order of a page rebuild over the server.

#include <string>
#include <vector>

class PageServer;

// Stops the server (closing the connections open now, which already received
// their page), replaces the page with lines, and starts the server again when
// serverEnabled (the "Enable HTTP Server." box) is ticked; otherwise it stays
// stopped. A failure to start is thrown to the caller after the new page is
// in place, so the caller decides how to report it; the next rebuild tries
// again. A stop that overruns its time is thrown before the page is replaced.
void RebuildCallLogPage(PageServer& server, const std::vector<std::string>& lines, bool serverEnabled);
// The same with the whole response already made.
void RebuildCallLogPageResponse(PageServer& server, std::string response, bool serverEnabled);
