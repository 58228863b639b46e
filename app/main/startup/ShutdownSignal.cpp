/*
 * Turns SIGTERM and SIGINT into a byte in a non-blocking pipe; the handler reaches the write end
 * only through a file-scope descriptor.
 */
#include "app/main/startup/ShutdownSignal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {

int g_writeEnd = -1;

extern "C" void OnShutdownSignal(int) {
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up; nothing else can be done here.
    (void)!::write(g_writeEnd, &byte, 1);
    errno = saved;
}

}  // namespace

int InstallShutdownSignalPipe() {
    int ends[2];
    // Non-blocking, so on a full pipe the handler's write fails at once instead of hanging inside
    // the signal.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    g_writeEnd = ends[1];
    struct sigaction action {};
    action.sa_handler = OnShutdownSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    return ends[0];
}
