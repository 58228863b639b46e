// unitsim: plays a caller-ID unit on a pseudo-terminal, so that the program
// can be tried and tested without the hardware. See --help.

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "tools/unitsim/EndSignals.h"
#include "tools/unitsim/PseudoTerminal.h"
#include "tools/unitsim/SimCommand.h"
#include "tools/unitsim/SlaveLink.h"
#include "tools/unitsim/UnitEngine.h"

namespace {

using namespace unitsim;

// Ends at "Commands:"; main prints the text of CommandUsage right after it.
constexpr const char* kUsage =
    "usage: unitsim [--link PATH] [--script FILE]\n"
    "\n"
    "Plays a caller-ID unit on a new pseudo-terminal. The first line of standard\n"
    "output is the path of its slave: open it as the serial device. Commands come\n"
    "from FILE first, then from standard input, one per line; the end of standard\n"
    "input does not end the emulator, it keeps answering the PC. quit, SIGINT,\n"
    "SIGTERM or SIGHUP end it. Every frame sent and received is logged on standard error.\n"
    "\n"
    "  --link PATH     make PATH a symbolic link to the slave (an existing link\n"
    "                  is replaced) and remove it at exit\n"
    "  --script FILE   play the commands in FILE before reading standard input\n"
    "  -h, --help      show this text\n"
    "\n"
    "Commands:\n";

struct Options {
    std::string link;
    std::string script;
    bool help = false;
};

// Takes both "--script FILE" and "--script=FILE": the lambda either consumes the next argument or
// cuts off the name and '=' (so "--script=a.txt" gives "a.txt"). An unknown argument, a missing
// value or an empty value yields nullopt; a repeated option keeps the last value.
std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const std::string& name, std::string& into) {
            if (arg == name) {
                if (i + 1 >= argc) return false;
                into = argv[++i];
                return true;
            }
            into = arg.substr(name.size() + 1);
            return true;
        };
        if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "--link" || arg.rfind("--link=", 0) == 0) {
            if (!value("--link", options.link) || options.link.empty()) return std::nullopt;
        } else if (arg == "--script" || arg.rfind("--script=", 0) == 0) {
            if (!value("--script", options.script) || options.script.empty()) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

// One fwrite for the text and its line end, so the two go out together.
void LogLine(std::string_view line) {
    std::string text(line);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
}

struct PendingLine {
    std::string text;
    std::string where;  // "FILE:N" or "stdin:N", for error messages
};

// Only month (made 1-based from tm_mon), day, hour and minute are passed on; year and seconds are
// dropped.
LocalDateTime WallClock() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return {local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

int Run(const Options& options) {
    std::deque<PendingLine> lines;
    if (!options.script.empty()) {
        std::ifstream script(options.script);
        if (!script) {
            LogLine("unitsim: cannot read script " + options.script + ": " + std::strerror(errno));
            return 1;
        }
        std::string text;
        // Every script line is queued before the pseudo-terminal exists, tagged "FILE:N" with N
        // counted from 1, so errors can name their line.
        for (int n = 1; std::getline(script, text); ++n) lines.push_back({text, options.script + ":" + std::to_string(n)});
    }
    // A negative result means failure; otherwise it is a descriptor polled with the others, and
    // any event on it ends the emulator.
    const int endSignal = InstallEndSignals();
    if (endSignal < 0) {
        LogLine(std::string("unitsim: cannot install signal handlers: ") + std::strerror(errno));
        return 1;
    }

    PseudoTerminal pty;
    std::optional<SlaveLink> link;
    if (!options.link.empty()) link.emplace(options.link, pty.SlavePath());
    // The slave path is flushed at once so that whatever reads standard output gets it before the
    // PC opens the device.
    std::printf("%s\n", pty.SlavePath().c_str());
    std::fflush(stdout);

    UnitEngine engine({
        .send = [&](std::span<const std::uint8_t> bytes) {
            // A failed write is only logged: the frame is lost and the engine goes on as if it was
            // sent.
            if (!pty.Write(bytes)) LogLine("unitsim: the pc is not reading; bytes dropped");
        },
        .log = LogLine,
        .localTime = WallClock,
        .replyMissing = [&] { pty.DiscardUnread(); },
    });

    bool stdinOpen = true;
    int stdinLineNumber = 0;
    std::string stdinPartial;
    auto takeStdinLine = [&](std::string text) { lines.push_back({std::move(text), "stdin:" + std::to_string(++stdinLineNumber)}); };

    // Advance runs first, so expired reply waits and finished sleeps are cleared before Busy
    // decides whether the next command line may start.
    for (;;) {
        auto now = SimClock::now();
        engine.Advance(now);
        // Several lines can run in one pass as long as each leaves the engine idle. An Error is
        // logged with its "where" and the next line goes on; Quit ends with status 0.
        while (!engine.Busy() && !lines.empty()) {
            const PendingLine line = std::move(lines.front());
            lines.pop_front();
            const auto result = engine.Run(line.text, now);
            if (result.outcome == UnitEngine::Outcome::Quit) return 0;
            if (result.outcome == UnitEngine::Outcome::Error) LogLine("unitsim: " + line.where + ": " + result.error);
        }

        pollfd fds[3] = {{pty.MasterFd(), POLLIN, 0}, {endSignal, POLLIN, 0}, {-1, POLLIN, 0}};
        // Standard input is read only when nothing is queued and the engine is idle, so typed
        // commands wait behind the script and running sequences; with fd -1, poll ignores the
        // entry.
        const bool wantStdin = stdinOpen && lines.empty() && !engine.Busy();
        if (wantStdin) fds[2].fd = STDIN_FILENO;
        int timeout = -1;
        // Without a deadline poll waits for input alone. Otherwise the wait is rounded up so the
        // wake is never early (a deadline 2.3 ms ahead gives 3) and capped at 60 s.
        if (const auto deadline = engine.NextDeadline()) {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count();
            timeout = static_cast<int>(std::clamp<long long>(wait, 0, 60'000));
        }
        // An interrupted poll restarts the loop, which re-reads the clock and recomputes the
        // timeout.
        if (poll(fds, 3, timeout) < 0) {
            if (errno == EINTR) continue;
            LogLine(std::string("unitsim: poll: ") + std::strerror(errno));
            return 1;
        }
        // The clock is read again after poll so received bytes carry the time they arrived.
        now = SimClock::now();
        // The signal check comes before the pty read, so bytes the PC sent in the same wake are
        // not handled.
        if (fds[1].revents != 0) {
            LogLine("unitsim: signal received, ending");
            return 0;
        }
        if (fds[0].revents & POLLIN) {
            std::uint8_t buffer[4096];
            // At most 4096 bytes per wake; the rest is read on the next pass.
            const ssize_t n = read(pty.MasterFd(), buffer, sizeof buffer);
            if (n > 0) {
                engine.Receive(std::span(buffer, static_cast<std::size_t>(n)), now);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                LogLine(std::string("unitsim: read from the pseudo-terminal: ") + std::strerror(errno));
                return 1;
            }
        }
        if (wantStdin && fds[2].revents != 0) {
            char buffer[4096];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n > 0) {
                stdinPartial.append(buffer, static_cast<std::size_t>(n));
                // Each complete line is queued without its '\n'; a tail without one stays in
                // stdinPartial until more bytes come.
                for (auto end = stdinPartial.find('\n'); end != std::string::npos; end = stdinPartial.find('\n')) {
                    takeStdinLine(stdinPartial.substr(0, end));
                    stdinPartial.erase(0, end + 1);
                }
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                // End of input: keep answering the PC until told to quit.
                if (!stdinPartial.empty()) takeStdinLine(std::exchange(stdinPartial, {}));
                // A read error other than EAGAIN or EINTR counts as end of input too; once
                // stdinOpen is false, wantStdin stays false and only the pty and the signal
                // descriptor are polled.
                stdinOpen = false;
            }
        }
    }
}

}  // namespace

// Bad options print the usage on standard error and exit 2, --help prints it on standard output
// and exits 0, and an exception escaping Run is logged and exits 1.
int main(int argc, char** argv) {
    const auto options = ParseOptions(argc, argv);
    if (!options || options->help) {
        std::FILE* out = options ? stdout : stderr;
        std::fputs(kUsage, out);
        std::fputs(std::string(CommandUsage()).c_str(), out);
        return options ? 0 : 2;
    }
    try {
        return Run(*options);
    } catch (const std::exception& e) {
        LogLine(std::string("unitsim: ") + e.what());
        return 1;
    }
}
