// The writer thread: writes the queued requests one after another, in the
// order they were queued; the next write starts only when the previous one is
// complete.
//
// When the port closes, requests still queued are dropped, not written: the
// close discards pending output anyway, and the callers' buffers may be gone
// once ClosePort has returned.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>

#include "control/serial/SerialPortCore.h"

namespace {

class Writer {
public:
    explicit Writer(SerialPortCore& core)
        : core_(core), platform_(core.platform), fd_(core.device.Descriptor()), stop_(core.StopSignal()) {}

    void Run();

private:
    enum class Outcome { Done, Stopped, Failed };

    bool Start();
    Outcome Drain();
    Outcome WriteAll(const std::uint8_t* data, std::size_t length);

    SerialPortCore& core_;
    SerialPlatform& platform_;
    const int fd_;
    const int stop_;
    int requests_ = -1;
};

bool Writer::Start() {
    int storeError = 0;
    if (!core_.queue.CreateStore(storeError)) {
        core_.Fatal(PortThread::Writer, SerialReport::RequestStore, storeError);
        return false;
    }
    // The request signal is made once and kept for later opens: it outlives
    // this thread (see WriteQueue), so a new one each time would leave the
    // old one open. One raised for the last session is simply cleared.
    requests_ = core_.queue.RequestSignal();
    if (requests_ >= 0) {
        platform_.ClearSignal(requests_);
    } else {
        requests_ = platform_.CreateSignal();
        if (requests_ < 0) {
            const int error = errno;  // before the pages go back
            core_.queue.Drop();
            core_.Fatal(PortThread::Writer, SerialReport::RequestSignal, error);
            return false;
        }
        core_.queue.KeepRequestSignal(requests_);
    }
    core_.queue.Start();
    core_.life.ThreadStarted(kWriterPending);
    return true;
}

void Writer::Run() {
    if (!Start()) {
        return;
    }
    for (;;) {
        pollfd fds[2] = {{stop_, POLLIN, 0}, {requests_, POLLIN, 0}};
        const int ready = platform_.Poll(fds, 2, core_.timings.writerWakeMs);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            core_.Report(SerialReport::WriterWait, errno);
        } else if (fds[0].revents != 0) {
            break;
        } else if (ready == 0) {
            continue;
        } else {
            platform_.ClearSignal(requests_);
        }
        if (Drain() != Outcome::Done) {
            break;
        }
    }
    core_.queue.Drop();
}

Writer::Outcome Writer::Drain() {
    for (;;) {
        if (core_.life.Stopping()) {
            return Outcome::Stopped;
        }
        WriteRequest* request = core_.queue.Oldest();
        if (request == nullptr) {
            return Outcome::Done;
        }
        // The request stays linked while it is written (see WriteQueue).
        Outcome outcome = Outcome::Done;
        if (request->kind == WRITE_REQUEST_BYTE) {
            const auto byte = static_cast<std::uint8_t>(request->byte);
            outcome = WriteAll(&byte, 1);
        } else if (request->kind == WRITE_REQUEST_BUFFER) {
            outcome = WriteAll(request->data, static_cast<std::size_t>(request->length));
        } else {
            core_.Report(SerialReport::BadRequest);
        }
        if (outcome != Outcome::Done) {
            return outcome;
        }
        if (!core_.queue.Remove(request)) {
            core_.Report(SerialReport::GiveBackRequest);
        }
    }
}

// Writes the whole buffer. A first write that fails outright is
// SerialReport::WriteChunk; once the write has had to wait, a failure is
// SerialReport::WriteRest. A configured write total limit that runs out ends
// the write short, which is reported (SerialReport::ShortWrite).
Writer::Outcome Writer::WriteAll(const std::uint8_t* data, std::size_t length) {
    const std::uint64_t limitMs = std::uint64_t{core_.threadSettings.WriteTotalMultiplier()} * length +
                                  core_.threadSettings.WriteTotalConstant();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);

    const ssize_t first = platform_.Write(fd_, data, length);
    if (first < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        core_.Fatal(PortThread::Writer, SerialReport::WriteChunk, errno);
        return Outcome::Failed;
    }
    std::size_t done = first > 0 ? static_cast<std::size_t>(first) : 0;
    while (done < length) {
        int wait = -1;
        if (limitMs != 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            wait = left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, INT_MAX));
        }
        pollfd fds[2] = {{stop_, POLLIN, 0}, {fd_, POLLOUT, 0}};
        const int ready = wait == 0 ? 0 : platform_.Poll(fds, 2, wait);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            core_.Fatal(PortThread::Writer, SerialReport::WriteWait, errno);
            return Outcome::Failed;
        }
        if (ready == 0) {
            core_.Report(SerialReport::ShortWrite);
            return Outcome::Done;
        }
        if (fds[0].revents != 0) {
            return Outcome::Stopped;  // the close discards what is left
        }
        const ssize_t more = platform_.Write(fd_, data + done, length - done);
        if (more > 0) {
            done += static_cast<std::size_t>(more);
        } else if (more == 0) {
            core_.Report(SerialReport::ShortWrite);
            return Outcome::Done;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            core_.Fatal(PortThread::Writer, SerialReport::WriteRest, errno);
            return Outcome::Failed;
        }
    }
    return Outcome::Done;
}

}  // namespace

void SerialPortCore::WriterMain(SerialPortCore& core) {
    Writer(core).Run();
    core.life.ThreadEnded(PortThread::Writer);
}
