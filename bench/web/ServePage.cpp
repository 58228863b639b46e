// Serves a page with the call-log page server until standard input ends or a
// SIGINT/SIGTERM comes, for benchmarks and for looking at the page in a browser.
//
//   web_serve_page [--port N] [--calls N | --page FILE] [--write-body FILE]
//
// --calls N builds a page of N calls (40 by default); --page FILE serves the
// lines of FILE instead (CR LF or LF line ends). --write-body FILE also
// writes the page's body bytes (what follows the header block) to FILE, so
// that another server can serve exactly the same bytes. The port listened on
// is printed as "port N" once the server runs.

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "app/web/PageResponse.h"
#include "app/web/PageServer.h"
#include "tests/web/SamplePages.h"

namespace {

std::vector<std::string> LinesOfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    PageServer::Options options;
    std::vector<std::string> lines = webtest::PageOfCalls(40);
    std::string bodyFile;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const std::string value = argv[i + 1];
        if (flag == "--port") {
            options.port = static_cast<std::uint16_t>(std::stoi(value));
        } else if (flag == "--calls") {
            lines = webtest::PageOfCalls(std::stoi(value));
        } else if (flag == "--page") {
            lines = LinesOfFile(value);
        } else if (flag == "--write-body") {
            bodyFile = value;
        } else {
            std::cerr << "unknown option " << flag << "\n";
            return 2;
        }
    }
    if (!bodyFile.empty()) {
        const std::string response = PageResponseBytes(lines);
        std::ofstream(bodyFile, std::ios::binary) << response.substr(response.find("\r\n\r\n") + 4);
    }

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // the server's thread inherits the mask

    PageServer server(options);
    server.SetPage(lines);
    try {
        server.Start();
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    std::cout << "port " << server.Port() << std::endl;

    // Wait for a signal, or for standard input to end when it is not a terminal.
    std::thread([] {
        char c;
        while (::read(0, &c, 1) > 0) {
        }
        ::kill(::getpid(), SIGTERM);
    }).detach();
    int signal = 0;
    sigwait(&signals, &signal);
    server.Stop();
    return 0;
}
