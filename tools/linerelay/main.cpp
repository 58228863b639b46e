// linerelay: a serial line at the caller-ID unit's real rate between a
// device (the unit emulator's pseudo-terminal) and a new pseudo-terminal
// for the PC side, so that the program gets bytes as a real unit delivers
// them: one every 2.08 ms (4800 baud, 8N1). See --help.

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/linerelay/LinePacer.h"
#include "tools/unitsim/EndSignals.h"
#include "tools/unitsim/PseudoTerminal.h"
#include "tools/unitsim/SlaveLink.h"

namespace {

using namespace linerelay;

constexpr const char* kUsage =
    "usage: linerelay [--link PATH] DEVICE\n"
    "\n"
    "Opens DEVICE (the unit's side, e.g. the unit emulator's pseudo-terminal)\n"
    "and offers a new pseudo-terminal for the PC's side; the first line of\n"
    "standard output is the path of its slave. Bytes pass both ways unchanged,\n"
    "each direction paced at 4800 baud 8N1. SIGINT, SIGTERM or SIGHUP end it\n"
    "(exit code 0); the unit's side closing ends it with 1.\n"
    "\n"
    "  --link PATH   make PATH a symbolic link to the slave (an existing link\n"
    "                is replaced) and remove it at exit\n"
    "  -h, --help    show this text\n";

// Ten bits per character (a start bit, eight data bits and a stop bit for 8N1): ceil(10e9 / 4800)
// = 2083334 ns.
constexpr std::chrono::nanoseconds kCharacterTime = CharacterTime(4800, 10);
// Bytes in flight per direction; a fuller direction reads no more, as a
// sender's port holds back what its line cannot take yet.
constexpr std::size_t kInFlight = 4096;

struct Options {
    std::string link;
    std::string device;
    bool help = false;
};

// Returns nothing for an unknown option, --link without a value, or a second device; main then
// prints the usage on stderr and exits with 2. --help without a device is accepted.
std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "--link" && i + 1 < argc) {
            options.link = argv[++i];
        } else if (arg.rfind("--link=", 0) == 0) {
            options.link = arg.substr(7);
        } else if (arg.rfind("-", 0) != 0 && options.device.empty()) {
            options.device = arg;
        } else {
            return std::nullopt;
        }
    }
    if (!options.help && options.device.empty()) return std::nullopt;
    return options;
}

void Log(std::string_view text, int error = 0) {
    std::string line = "linerelay: " + std::string(text);
    if (error != 0) line += std::string(": ") + std::strerror(error);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// One direction of the line: bytes read from `from` reach `to` paced.
struct Direction {
    const char* name;
    int from;
    int to;
    LinePacer pacer{kCharacterTime, kInFlight};
    bool blocked = false;  // `to` took no more; wait until it is writable
};

// Writes what is due; false on a failure other than a full receiver.
bool Deliver(Direction& d, Clock::time_point now) {
    // A blocked direction writes nothing until poll reports that its receiver is writable again.
    if (d.blocked) return true;
    // At most 256 bytes go in one write; the rest stays in the pacer for the next turn of the
    // loop.
    const std::vector<std::uint8_t> due = d.pacer.Due(now, 256);
    if (due.empty()) return true;
    const ssize_t n = write(d.to, due.data(), due.size());
    if (n >= 0) {
        // Only the bytes the write took leave the pacer; a short write marks the receiver full, so
        // the loop waits for POLLOUT instead of retrying at once.
        d.pacer.Delivered(static_cast<std::size_t>(n));
        d.blocked = static_cast<std::size_t>(n) < due.size();
        return true;
    }
    if (errno == EAGAIN) {
        d.blocked = true;
        return true;
    }
    if (errno == EINTR) return true;
    Log(std::string("write ") + d.name, errno);
    return false;
}

// Reads what `from` has; false when it closed or failed.
bool Take(Direction& d, Clock::time_point now) {
    std::uint8_t buffer[kInFlight];
    // Take is called only after poll reported POLLIN, and Run asks for POLLIN only while Room() >
    // 0. So the read asks for at least one byte and never more than the buffer holds, and a result
    // of 0 means the other end closed.
    const ssize_t n = read(d.from, buffer, d.pacer.Room());
    if (n > 0) {
        d.pacer.Push(std::span(buffer, static_cast<std::size_t>(n)), now);
        return true;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    Log(std::string("the line closed while reading ") + d.name, n < 0 ? errno : 0);
    return false;
}

// A raw line on the unit's device, as the unit emulator gives its own.
int OpenUnitSide(const std::string& path) {
    // O_NONBLOCK makes reads and writes return EAGAIN instead of stalling the single loop that
    // serves both directions.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    termios tio{};
    // A device that is not a terminal fails tcgetattr and is used as opened; only a failing
    // tcsetattr closes it, and errno is kept for the caller's message.
    if (tcgetattr(fd, &tio) == 0) {
        cfmakeraw(&tio);
        if (tcsetattr(fd, TCSANOW, &tio) != 0) {
            const int saved = errno;
            close(fd);
            errno = saved;
            return -1;
        }
    }
    return fd;
}

timespec Until(Clock::time_point when, Clock::time_point now) {
    // A due time that has already passed gives a zero wait, so ppoll returns at once.
    const auto wait = std::max(Clock::duration::zero(), when - now);
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
    return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

int Run(const Options& options) {
    const int endSignal = unitsim::InstallEndSignals();
    if (endSignal < 0) {
        Log("cannot install signal handlers", errno);
        return 1;
    }
    const int unit = OpenUnitSide(options.device);
    if (unit < 0) {
        Log("cannot open " + options.device, errno);
        return 1;
    }
    struct CloseUnit {
        int fd;
        ~CloseUnit() { close(fd); }
    } closeUnit{unit};

    unitsim::PseudoTerminal pc;
    std::optional<unitsim::SlaveLink> link;
    // The link is set up before the slave path is printed.
    if (!options.link.empty()) link.emplace(options.link, pc.SlavePath());
    std::printf("%s\n", pc.SlavePath().c_str());
    std::fflush(stdout);

    Direction toPc{"from the unit", unit, pc.MasterFd()};
    Direction toUnit{"from the pc", pc.MasterFd(), unit};
    for (;;) {
        auto now = Clock::now();
        // Due bytes go out first, so the wait worked out next starts from what is still queued.
        if (!Deliver(toPc, now) || !Deliver(toUnit, now)) return 1;

        std::optional<Clock::time_point> next;
        for (const Direction* d : {&toPc, &toUnit}) {
            const auto due = d->pacer.NextDue();
            // A blocked direction's due time is left out because it waits on POLLOUT; a timeout
            // that had already passed would make ppoll return at once, over and over.
            if (due && !d->blocked && (!next || *due < *next)) next = due;
        }
        auto events = [](const Direction& reads, const Direction& writes) {
            // Each descriptor is read for the direction it feeds while that direction has room,
            // and watched for POLLOUT while the direction writing to it is blocked.
            return static_cast<short>((reads.pacer.Room() > 0 ? POLLIN : 0) | (writes.blocked ? POLLOUT : 0));
        };
        pollfd fds[3] = {{endSignal, POLLIN, 0}, {unit, events(toPc, toUnit), 0},
                         {pc.MasterFd(), events(toUnit, toPc), 0}};
        timespec timeout{};
        if (next) timeout = Until(*next, now);
        // With nothing queued there is no timeout, so only a signal, a byte or a hang-up wakes the
        // loop.
        if (ppoll(fds, 3, next ? &timeout : nullptr, nullptr) < 0) {
            if (errno == EINTR) continue;
            Log("poll", errno);
            return 1;
        }
        now = Clock::now();
        // Any event on the end-signal descriptor ends the relay with exit code 0.
        if (fds[0].revents != 0) {
            Log("signal received, ending");
            return 0;
        }
        if (fds[1].revents & POLLOUT) toUnit.blocked = false;
        if (fds[2].revents & POLLOUT) toPc.blocked = false;
        for (auto [fd, direction] : {std::pair{&fds[1], &toPc}, std::pair{&fds[2], &toUnit}}) {
            // POLLIN is served before POLLHUP, so bytes still readable from a side that hung up
            // are taken first; the hang-up ends the relay on a later turn.
            if (fd->revents & POLLIN) {
                if (!Take(*direction, now)) return 1;
            } else if (fd->revents & (POLLHUP | POLLERR)) {
                // The unit's side hung up (its emulator ended).
                Log(std::string("the line closed ") + direction->name);
                return 1;
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = ParseOptions(argc, argv);
    if (!options || options->help) {
        // Help goes to standard output with exit code 0; bad options go to standard error with
        // exit code 2.
        std::fputs(kUsage, options ? stdout : stderr);
        return options ? 0 : 2;
    }
    try {
        return Run(*options);
    } catch (const std::exception& e) {
        Log(e.what());
        return 1;
    }
}
