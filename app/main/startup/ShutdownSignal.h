#pragma once

// Turns SIGTERM and SIGINT into a readable descriptor, so that the program's
// event loop can run its close path on its own thread: the handler only
// writes one byte into a pipe. Returns the pipe's read end, or -1 when the
// pipe could not be made (the signals then keep their default action).
int InstallShutdownSignalPipe();
