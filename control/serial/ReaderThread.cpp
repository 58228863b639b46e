// The reader-and-status thread: reads what the unit sends and hands it to the
// owner in chunks, and keeps an eye on the modem lines, the line-error
// counters and the driver's queues.
//
// A read starts when poll says the device has input and goes on gathering
// until the line has been quiet for the read interval (1 ms for the device
// link) or 512 bytes have come; a read total limit, when configured, also ends
// it. With neither limit set the read waits for all 512 bytes, and a read
// interval of 0xFFFFFFFF alone returns at once with what is there.
//
// POSIX has no pending line-event wait to go with the read; instead the
// checks run after every chunk when the event mask asks for received-character
// events, and after every readerWakeMs of silence. Line errors are seen as
// growth of the TIOCGICOUNT counters; taking the new counts as the baseline is
// what clears them, and reading simply goes on.
//
// Failures of the device end the session: a failure of the read that starts a
// chunk is reported as SerialReport::ReadChunk (this is where a pulled USB
// adapter or a closed pseudo-terminal master shows, as EIO or as end of
// file), a failure while gathering the rest of a chunk as
// SerialReport::ReadRest after the bytes already read are delivered. End of
// file is no system error, so its report carries 0.

#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <thread>

#include "control/serial/SerialPortCore.h"

namespace {

constexpr std::size_t kChunk = 512;
constexpr std::uint32_t kReceivedCharEvent = 0x001;
constexpr std::uint32_t kReturnAtOnce = 0xFFFFFFFFu;

bool NoSuchLine(int error) { return error == ENOTTY || error == EINVAL; }

struct LineStatus {
    std::uint32_t errorFlags = 0;
    int inputQueued = 0;
    int outputQueued = 0;
    bool operator==(const LineStatus&) const = default;
};

// What this thread last saw.
struct ReaderView {
    int modemLines = 0;
    LineErrorCounters counters;
    std::uint32_t errorFlags = 0;
    LineStatus snapshot;
    bool dtrDropped = false;
};

// The two hooks: nothing beyond the port is told of a modem-line change or a
// line error.
void ModemLinesChanged(int /*lines*/) {}
void LineStatusChanged(const LineStatus& /*status*/) {}

class Reader {
public:
    explicit Reader(SerialPortCore& core)
        : core_(core), platform_(core.platform), fd_(core.device.Descriptor()), stop_(core.StopSignal()) {}

    void Run();

private:
    enum class Chunk { Nothing, Got, Stop, Failed };

    Chunk ReadChunk(std::size_t& count);
    void ModemCheck(bool forced);
    void LineStatusCheck(bool forced);
    void DtrHandshake(int queued);
    int GatherWait(std::chrono::steady_clock::time_point deadline, bool hasDeadline) const;

    SerialPortCore& core_;
    SerialPlatform& platform_;
    const int fd_;
    const int stop_;
    ReaderView view_;
    std::uint8_t buffer_[kChunk];
};

void Reader::Run() {
    ModemCheck(true);
    LineStatusCheck(true);
    core_.life.ThreadStarted(kReaderPending);
    if (!core_.life.WaitForWriteQueue()) {
        return;
    }

    for (;;) {
        pollfd fds[2] = {{stop_, POLLIN, 0}, {fd_, POLLIN, 0}};
        const int ready = platform_.Poll(fds, 2, core_.timings.readerWakeMs);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            core_.Report(SerialReport::ReaderWait, errno);
            // A short pause so that a wait failing over and over cannot spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (fds[0].revents != 0) {
            return;
        }
        if (ready == 0) {
            ModemCheck(false);
            LineStatusCheck(false);
            continue;
        }
        std::size_t count = 0;
        switch (ReadChunk(count)) {
            case Chunk::Nothing:
                continue;
            case Chunk::Stop:
            case Chunk::Failed:
                return;
            case Chunk::Got:
                break;
        }
        core_.Deliver(buffer_, static_cast<std::uint32_t>(count));
        if ((core_.threadSettings.EventMask() & kReceivedCharEvent) != 0) {
            ModemCheck(false);
            LineStatusCheck(false);
        } else if (core_.threadSettings.DtrHandshake()) {
            int queued = 0;
            if (platform_.InputQueued(fd_, &queued) == 0) {
                DtrHandshake(queued);
            }
        }
    }
}

int Reader::GatherWait(std::chrono::steady_clock::time_point deadline, bool hasDeadline) const {
    const std::uint32_t interval = core_.threadSettings.ReadInterval();
    int wait = interval == 0 ? -1 : static_cast<int>(std::min<std::uint32_t>(interval, INT_MAX));
    if (hasDeadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        const int leftMs = left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, INT_MAX));
        wait = wait < 0 ? leftMs : std::min(wait, leftMs);
    }
    return wait;
}

Reader::Chunk Reader::ReadChunk(std::size_t& count) {
    const ssize_t first = platform_.Read(fd_, buffer_, kChunk);
    if (first < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return Chunk::Nothing;
    }
    if (first <= 0) {  // an error, or end of file: the line has hung up
        core_.Fatal(PortThread::Reader, SerialReport::ReadChunk, first < 0 ? errno : 0);
        return Chunk::Failed;
    }
    count = static_cast<std::size_t>(first);

    const std::uint32_t multiplier = core_.threadSettings.ReadTotalMultiplier();
    const std::uint32_t constant = core_.threadSettings.ReadTotalConstant();
    const bool hasDeadline = multiplier != 0 || constant != 0;
    if (core_.threadSettings.ReadInterval() == kReturnAtOnce && !hasDeadline) {
        return Chunk::Got;
    }
    const auto deadline =
        std::chrono::steady_clock::now() +
        std::chrono::milliseconds(std::uint64_t{multiplier} * kChunk + std::uint64_t{constant});

    while (count < kChunk) {
        const int wait = GatherWait(deadline, hasDeadline);
        if (wait == 0) {
            break;
        }
        pollfd fds[2] = {{stop_, POLLIN, 0}, {fd_, POLLIN, 0}};
        const int ready = platform_.Poll(fds, 2, wait);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            core_.Report(SerialReport::ReaderWait, errno);
            break;
        }
        if (ready == 0) {
            break;  // quiet for the read interval: the chunk is complete
        }
        if (fds[0].revents != 0) {
            return Chunk::Stop;  // the read is abandoned, as the port closes
        }
        const ssize_t more = platform_.Read(fd_, buffer_ + count, kChunk - count);
        if (more > 0) {
            count += static_cast<std::size_t>(more);
        } else if (more < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            continue;
        } else {
            // The owner may make system calls of its own while it takes the
            // bytes, so the reason is kept first.
            const int error = more < 0 ? errno : 0;
            core_.Deliver(buffer_, static_cast<std::uint32_t>(count));
            core_.Fatal(PortThread::Reader, SerialReport::ReadRest, error);
            return Chunk::Failed;
        }
    }
    return Chunk::Got;
}

void Reader::ModemCheck(bool forced) {
    int lines = 0;
    if (platform_.GetModemLines(fd_, &lines) < 0) {
        const int error = errno;
        if (!NoSuchLine(error)) {
            core_.Report(SerialReport::ModemLines, error);
        }
        return;
    }
    if (forced || lines != view_.modemLines) {
        ModemLinesChanged(lines);
        view_.modemLines = lines;
    }
}

void Reader::LineStatusCheck(bool forced) {
    LineErrorCounters now = view_.counters;
    if (platform_.GetErrorCounters(fd_, &now) < 0) {
        const int error = errno;
        if (!NoSuchLine(error)) {
            core_.Report(SerialReport::LineStatus, error);
            return;
        }
        now = view_.counters;  // no counters on this device
    }
    LineStatus status;
    if ((platform_.InputQueued(fd_, &status.inputQueued) < 0 && !NoSuchLine(errno)) ||
        (platform_.OutputQueued(fd_, &status.outputQueued) < 0 && !NoSuchLine(errno))) {
        core_.Report(SerialReport::LineStatus, errno);
        return;
    }
    status.errorFlags = LineErrorFlags(view_.counters, now);
    view_.counters = now;  // the errors seen are cleared
    if (status.errorFlags != view_.errorFlags) {
        view_.errorFlags = status.errorFlags;
        forced = true;
    }
    if (forced || !(status == view_.snapshot)) {
        LineStatusChanged(status);
    }
    view_.snapshot = status;
    DtrHandshake(status.inputQueued);
}

// DTR handshake in user space. The driver's own queue is not limited to 2048
// bytes here, and the reader empties it at once, so bytes pile up only while
// the owner is busy in OnPortData. Measured after each chunk and at every
// wake-up: DTR drops when fewer than the XOFF limit (768) of 2048 bytes are
// free and rises again when fewer than the XON limit (256) are queued. Like
// the driver's handshake this is silent; a device without a DTR line is
// simply left alone.
void Reader::DtrHandshake(int queued) {
    if (!core_.threadSettings.DtrHandshake() || !core_.device.HasModemLines()) {
        return;
    }
    const DtrStep step = DtrHandshakeStep(view_.dtrDropped, queued, core_.threadSettings.XonLimit(),
                                          core_.threadSettings.XoffLimit());
    if (step == DtrStep::Keep) {
        return;
    }
    const bool drop = step == DtrStep::Drop;
    const int result = drop ? platform_.DropModemLines(fd_, TIOCM_DTR)
                            : platform_.RaiseModemLines(fd_, TIOCM_DTR);
    if (result == 0) {
        view_.dtrDropped = drop;
    } else if (NoSuchLine(errno)) {
        core_.device.LacksModemLines();
    }
}

}  // namespace

void SerialPortCore::ReaderMain(SerialPortCore& core) {
    Reader(core).Run();
    core.life.ThreadEnded(PortThread::Reader);
}
