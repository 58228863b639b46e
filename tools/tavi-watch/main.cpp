// tavi-watch PORT: a console host of the caller-ID control.
//
// Creates the control through the registration of its program folder, as the
// windowed program does, connects it to PORT and prints "Connect <result>".
// Then it prints one line per event as it is raised, and runs one command per
// line of standard input (see WatchCommands.h), printing "<Member> <result>"
// or "error <reason>". Each problem the device link or the serial port
// reports becomes a line "DeviceError <report>", with the system's reason
// when a system call failed ("DeviceError SetCommState: Input/output error
// (errno 5)"), printed after the events of the same dispatch. `quit`, SIGINT and SIGTERM disconnect the control and
// end it with exit code 0; the end of standard input does not, so it can run
// detached as a monitor. Every line is flushed as it is written.

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "app/tavilib/TTavi.h"
#include "tools/tavi-watch/WatchCommands.h"

namespace {

void PrintLine(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void ConnectEventPrinters(tavilib::TTavi& tavi) {
    tavi.OnPhoneNumberChanged = [](const std::string& number) {
        PrintLine("PhoneNumberChanged " + taviwatch::ForTerminal(number));
    };
    tavi.OnStatusChanged = [](std::int16_t status) { PrintLine("StatusChanged " + std::to_string(status)); };
    tavi.OnDialedChar = [](const std::string& c) { PrintLine("DialedChar " + taviwatch::ForTerminal(c)); };
    tavi.OnEventChanged = [](std::int16_t code) { PrintLine("EventChanged " + std::to_string(code)); };
    tavi.OnKeptCallArrived = [](std::int16_t slot) { PrintLine("KeptCallArrived " + std::to_string(slot)); };
    tavi.OnKeptCallsRead = [](std::int16_t result) { PrintLine("KeptCallsRead " + std::to_string(result)); };
    tavi.OnDialAnswered = [](std::int16_t answer) { PrintLine("DialAnswered " + std::to_string(answer)); };
    tavi.OnHangupAnswered = [](std::int16_t answer) { PrintLine("HangupAnswered " + std::to_string(answer)); };
}

// Runs the complete lines in buffer and keeps the unfinished rest.
bool RunLines(tavilib::TTavi& tavi, std::string& buffer) {
    std::size_t start = 0;
    for (std::size_t nl; (nl = buffer.find('\n', start)) != std::string::npos; start = nl + 1) {
        const auto result = taviwatch::RunCommand(tavi, buffer.substr(start, nl - start));
        if (!result.line.empty()) PrintLine(result.line);
        if (result.quit) return true;
    }
    buffer.erase(0, start);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavi-watch PORT   (COMn, or a device path such as /dev/ttyUSB0)\n");
        return 2;
    }
    // The signals are taken through a descriptor, so that the loop below can
    // disconnect before ending. The control's threads inherit the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);
    // A reader of our output that goes away must not kill us before the
    // disconnect; writes then just fail.
    signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<tavilib::TTavi> tavi;
    try {
        tavi = std::make_unique<tavilib::TTavi>();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavi-watch: %s\n", e.what());
        return 1;
    }
    ConnectEventPrinters(*tavi);

    try {
        PrintLine("Connect " + std::to_string(tavi->Connect(argv[1])));
    } catch (const std::exception& e) {
        PrintLine(std::string("error ") + e.what());
    }

    std::string input;
    bool inputOpen = true;
    bool quit = false;
    while (!quit) {
        pollfd fds[3] = {{signalFd, POLLIN, 0}, {tavi->MessageFd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        const nfds_t count = inputOpen ? 3 : 2;
        if (::poll(fds, count, -1) < 0) {
            if (errno == EINTR) continue;
            std::perror("tavi-watch: poll");
            break;
        }
        if ((fds[0].revents & POLLIN) != 0) break;  // SIGINT or SIGTERM
        if ((fds[1].revents & POLLIN) != 0) {
            tavi->DispatchMessages();
            for (const std::string& line : taviwatch::TakeDeviceErrorLines(*tavi)) PrintLine(line);
        }
        if (inputOpen && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            char chunk[4096];
            const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (n > 0) {
                input.append(chunk, static_cast<std::size_t>(n));
                quit = RunLines(*tavi, input);
            } else if (n == 0 || errno != EINTR) {
                // End of input: a last line without its line end is still a
                // command; then keep watching the events.
                inputOpen = false;
                if (!input.empty()) {
                    input += '\n';
                    quit = RunLines(*tavi, input);
                }
            }
        }
    }

    try {
        tavi->Disconnect();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavi-watch: %s\n", e.what());
    }
    tavi.reset();
    return 0;
}
