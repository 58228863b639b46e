/*
 * Turns the end signals into bytes on a pipe: the handler writes one byte to the non-blocking
 * write end, and the caller polls the read end, which later calls return unchanged.
 */
#include "tools/unitsim/EndSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace unitsim {

namespace {

int g_signalPipe[2] = {-1, -1};

extern "C" void OnEndSignal(int) {
    // errno is saved and restored so the interrupted code never sees the result of write.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

int InstallEndSignals() {
    if (g_signalPipe[0] >= 0) return g_signalPipe[0];
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        if (sigaction(signalNumber, &action, nullptr) != 0) return -1;
    }
    signal(SIGPIPE, SIG_IGN);
    return g_signalPipe[0];
}

}  // namespace unitsim
