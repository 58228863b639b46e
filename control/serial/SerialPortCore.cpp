#include "control/serial/SerialPortCore.h"

#include <cerrno>
#include <string>
#include <utility>

#include "control/serial/PortDeviceName.h"

namespace {

std::chrono::milliseconds Millis(int ms) { return std::chrono::milliseconds(ms); }

}  // namespace

SerialPortCore::SerialPortCore(PortHandler* owner, SerialPlatform& serialPlatform)
    : gate_(owner),
      platform(serialPlatform),
      timings(serialPlatform.timings),
      device(serialPlatform, gate_),
      queue(serialPlatform) {
    stopSignal_ = platform.CreateSignal();
    if (stopSignal_ < 0) {
        Report(SerialReport::StopSignal, errno);
    }
}

SerialPortCore::~SerialPortCore() {
    // A device still held here belongs to a close that could not wait for
    // its threads, or to a port destroyed without ClosePort.
    device.CloseLeftOver();
    if (stopSignal_ >= 0) {
        platform.Close(stopSignal_);
    }
    queue.CloseRequestSignal();
}

// --- the owner ---------------------------------------------------------------

void SerialPortCore::Report(SerialReport report, int osError) { gate_.Report(SerialReportText(report), osError); }

void SerialPortCore::Deliver(const std::uint8_t* bytes, std::uint32_t count) { gate_.Deliver(bytes, count); }

void SerialPortCore::ShutOwner() { gate_.Shut(Millis(timings.closeWaitMs)); }

// --- opening -------------------------------------------------------------------

// The thread holds this state until its body has ended, then lets go and
// says so, in that order (see ThreadDepartures).
bool SerialPortCore::StartThread(void (*body)(SerialPortCore&)) {
    departures_->Arrived();
    const bool started = platform.StartThread([held = shared_from_this(), body]() mutable {
        std::shared_ptr<SerialPortCore> core = std::move(held);
        const std::shared_ptr<ThreadDepartures> departures = core->departures_;
        body(*core);
        core.reset();
        departures->Left();
    });
    if (!started) {
        const int error = errno;
        departures_->Left();
        errno = error;
    }
    return started;
}

int SerialPortCore::Open(const char* deviceName, const LineSettings& settings, const CommTimeouts& timeouts) {
    if (stopSignal_ < 0) {
        // Without a stop signal the threads could never be ended.
        stopSignal_ = platform.CreateSignal();
        if (stopSignal_ < 0) {
            Report(SerialReport::StopSignal, errno);
            return SERIAL_NO_HANDLE;
        }
    }
    const std::string path = ResolvePortDevice(deviceName, platform.ProgramFolder());
    // A device still held here means an earlier close left it to threads that
    // have not ended yet: it is still taken. No system call failed, so the
    // report carries no reason.
    if (life.IsOpen() || device.Descriptor() >= 0 || path.empty()) {
        Report(SerialReport::OpenDevice);
        return SERIAL_NO_HANDLE;
    }
    if (!device.Open(path)) {
        return SERIAL_NO_HANDLE;
    }
    ApplySettings(settings, timeouts);
    device.SetOpeningLines();

    life.BeginOpen();
    if (!StartThread(&SerialPortCore::ReaderMain)) {
        const int error = errno;
        life.ThreadEnded(PortThread::Reader);
        Fatal(PortThread::Owner, SerialReport::StartReader, error);
        return SERIAL_NO_HANDLE;
    }
    if (!life.AdmitWriter()) {
        life.WaitForCloseElsewhere(Millis(timings.closeWaitMs));  // the reader met a fatal problem already
        return SERIAL_NO_HANDLE;
    }
    if (!StartThread(&SerialPortCore::WriterMain)) {
        const int error = errno;
        life.ThreadEnded(PortThread::Writer);
        Fatal(PortThread::Owner, SerialReport::StartWriter, error);
        return SERIAL_NO_HANDLE;
    }

    // Return once both threads run (or one of them has given up), so that the
    // owner never finds the port busy merely because a thread was slow.
    life.WaitForStart(Millis(timings.startWaitMs));
    // A thread that met a fatal problem since may be closing the device
    // right now: the descriptor is read under the lock it closes it under.
    const int handle = life.IsOpen() ? device.Descriptor() : SERIAL_NO_HANDLE;
    if (handle < 0) {
        life.WaitForCloseElsewhere(Millis(timings.closeWaitMs));
        return SERIAL_NO_HANDLE;
    }
    return handle;
}

int SerialPortCore::ApplySettings(const LineSettings& settings, const CommTimeouts& timeouts) {
    device.Apply(settings);
    threadSettings.Publish(settings, timeouts);
    return 0;
}

// --- closing -------------------------------------------------------------------

int SerialPortCore::Close() {
    if (!life.BeginClose()) {
        // A thread may be closing the port after a fatal problem; let it
        // finish so that the owner hears nothing more once this returns.
        life.WaitForCloseElsewhere(Millis(timings.closeWaitMs));
        return SERIAL_PORT_NOT_OPEN;
    }
    CloseSequence(PortThread::Owner);
    return 0;
}

void SerialPortCore::Fatal(PortThread who, SerialReport report, int osError) {
    Report(report, osError);
    if (life.BeginClose()) {
        CloseSequence(who);
    }
    // Otherwise a close is already under way elsewhere and waits for this
    // thread, which now ends.
}

void SerialPortCore::RaiseStop() {
    life.RaiseStop();
    platform.RaiseSignal(stopSignal_);  // if this fails, a close's wait runs out
}

void SerialPortCore::CloseSequence(PortThread who) {
    RaiseStop();
    const bool ended = life.WaitForThreadsToEnd(who, Millis(timings.closeWaitMs));
    if (ended) {
        platform.ClearSignal(stopSignal_);
        life.ClearStop();
    } else {
        // A thread is stuck. The stop signal stays raised so that it ends as
        // soon as it can; it shares this state, and the last of them to let
        // go closes the device, so its descriptor cannot be reused under it.
        Report(SerialReport::CloseTimedOut);
    }
    device.Release(ended);
    life.CloseFinished();
}

// --- the write queue -------------------------------------------------------------

int SerialPortCore::Queue(std::int32_t kind, const std::uint8_t* data, std::int32_t length,
                          std::uint8_t byte, FullQueue whenFull) {
    int storeError = 0;
    switch (queue.Add(kind, data, length, byte, storeError)) {
        case WriteQueue::Added::NoQueue:
            // The port is not open, or is closing and its writer has dropped
            // the queue already (a reply from a reader still inside
            // OnPortData). The close discards pending output anyway, so the
            // request is dropped quietly; nothing went wrong.
            return 0;
        case WriteQueue::Added::Full:  // the store is full, or could not grow
            if (storeError != 0 || whenFull == FullQueue::Report) Report(SerialReport::QueueFull, storeError);
            return 0;
        case WriteQueue::Added::Queued:
            break;
    }
    const int signal = queue.RequestSignal();
    if (signal < 0) {
        Report(SerialReport::WakeWriter);
    } else if (platform.RaiseSignal(signal) != 0) {
        Report(SerialReport::WakeWriter, errno);
    }
    return 1;
}
