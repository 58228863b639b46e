#include "control/serial/SerialPortCore.h"

#include <fcntl.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <chrono>

#include "control/serial/PortDeviceName.h"
#include "control/serial/PortHandler.h"

namespace {

// Devices without modem lines (pseudo-terminals, some adapters) answer the
// modem-line ioctls with one of these; that is not a failure.
bool NoSuchLine(int error) { return error == ENOTTY || error == EINVAL; }

std::chrono::milliseconds Millis(int ms) { return std::chrono::milliseconds(ms); }

}  // namespace

SerialPortCore::SerialPortCore(PortHandler* portOwner, SerialPlatform& serialPlatform)
    : platform(serialPlatform), timings(serialPlatform.timings), owner(portOwner) {
    stopSignal = platform.CreateSignal();
    if (stopSignal < 0) {
        Report(SerialReport::StopSignal, errno);
    }
}

SerialPortCore::~SerialPortCore() {
    // Whatever is still open here belongs to a close that could not wait for
    // its threads, or to a port destroyed without ClosePort.
    if (fd >= 0) {
        CloseDevice();
    }
    if (stopSignal >= 0) {
        platform.Close(stopSignal);
    }
    // The request signal outlives the writer so that a late QueueWrite never
    // raises a descriptor that has been closed (and perhaps reused).
    if (requestSignal >= 0) {
        platform.Close(requestSignal);
    }
}

// --- the owner ---------------------------------------------------------------

template <typename Call>
void SerialPortCore::CallOwner(Call call) {
    PortHandler* target = nullptr;
    {
        std::lock_guard<std::mutex> lock(ownerMutex);
        target = owner;
        if (target == nullptr) {
            return;
        }
        ++ownerCalls;
    }
    call(target);
    {
        std::lock_guard<std::mutex> lock(ownerMutex);
        --ownerCalls;
    }
    ownerIdle.notify_all();
}

void SerialPortCore::Report(SerialReport report, int osError) {
    const char* text = SerialReportText(report);
    CallOwner([this, text, osError](PortHandler* target) {
        std::lock_guard<std::mutex> lock(reportLock);
        target->OnPortError(text, osError);
    });
}

void SerialPortCore::Deliver(const std::uint8_t* bytes, std::uint32_t count) {
    CallOwner([bytes, count](PortHandler* target) { target->OnPortData(bytes, count); });
}

void SerialPortCore::ShutOwner() {
    std::unique_lock<std::mutex> lock(ownerMutex);
    owner = nullptr;
    ownerIdle.wait_for(lock, Millis(timings.closeWaitMs), [this] { return ownerCalls == 0; });
}

// --- opening -------------------------------------------------------------------

int SerialPortCore::Open(const char* deviceName) {
    if (stopSignal < 0) {
        // Without a stop signal the threads could never be ended.
        stopSignal = platform.CreateSignal();
        if (stopSignal < 0) {
            Report(SerialReport::StopSignal, errno);
            return SERIAL_NO_HANDLE;
        }
    }
    const std::string path = ResolvePortDevice(deviceName, platform.ProgramFolder());
    // fd >= 0 here means an earlier close left the device to threads that
    // have not ended yet: the device is still taken. No system call failed,
    // so the report carries no reason.
    if (openFlag.load() != 0 || fd >= 0 || path.empty()) {
        Report(SerialReport::OpenDevice);
        return SERIAL_NO_HANDLE;
    }
    const int device = platform.Open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (device < 0) {
        Report(SerialReport::OpenDevice, errno);
        return SERIAL_NO_HANDLE;
    }
    // Exclusive use: a second open of the device fails with EBUSY.
    if (platform.TakeExclusive(device) < 0 && !NoSuchLine(errno)) {
        const int error = errno;  // before the close can change it
        platform.Close(device);
        Report(SerialReport::OpenDevice, error);
        return SERIAL_NO_HANDLE;
    }
    fd = device;
    hasModemLines = true;

    attributesSaved = platform.GetAttributes(fd, &savedAttributes) == 0;
    if (!attributesSaved) {
        Report(SerialReport::SaveAttributes, errno);
    }
    ApplySettings();
    SetControlLine(TIOCM_DTR, true, SerialReport::RaiseDtr);
    SetControlLine(TIOCM_RTS, false, SerialReport::DropRts);
    dtrSet = true;
    rtsSet = false;
    linesSet = true;

    // The port counts as open from here, so that a fatal problem while the
    // threads start closes it through the ordinary path.
    {
        std::lock_guard<std::mutex> lock(lifeMutex);
        openFlag = 1;
        stopping = false;
        startPending = 3;
        readerRunning = true;
    }
    std::shared_ptr<SerialPortCore> self = shared_from_this();
    if (!platform.StartThread([self] { ReaderMain(self); })) {
        const int error = errno;
        ThreadEnded(PortThread::Reader);
        Fatal(PortThread::Owner, SerialReport::StartReader, error);
        return SERIAL_NO_HANDLE;
    }
    {
        std::lock_guard<std::mutex> lock(lifeMutex);
        if (openFlag.load() == 1) {
            writerRunning = true;
        }
    }
    if (!writerRunning) {
        WaitForCloseElsewhere();  // the reader met a fatal problem already
        return SERIAL_NO_HANDLE;
    }
    if (!platform.StartThread([self] { WriterMain(self); })) {
        const int error = errno;
        ThreadEnded(PortThread::Writer);
        Fatal(PortThread::Owner, SerialReport::StartWriter, error);
        return SERIAL_NO_HANDLE;
    }

    // Return once both threads run (or one of them has given up), so that the
    // owner never finds the port busy merely because a thread was slow.
    {
        std::unique_lock<std::mutex> lock(lifeMutex);
        lifeChanged.wait_for(lock, Millis(timings.startWaitMs), [this] {
            const std::int32_t pending = startPending;
            return pending == 0 || openFlag.load() == 0 || ((pending & 1) != 0 && !writerRunning) ||
                   ((pending & 2) != 0 && !readerRunning);
        });
    }
    // A thread that met a fatal problem since may be closing the device
    // right now: the descriptor is read under the lock it closes it under.
    int handle = SERIAL_NO_HANDLE;
    if (openFlag.load() != 0) {
        std::lock_guard<std::mutex> deviceHeld(deviceMutex);
        handle = fd;
    }
    if (handle < 0) {
        WaitForCloseElsewhere();
        return SERIAL_NO_HANDLE;
    }
    return handle;
}

int SerialPortCore::ApplySettings() {
    // A thread closing the port after a fatal problem must not close the
    // descriptor under this.
    std::lock_guard<std::mutex> device(deviceMutex);
    if (fd >= 0) {
        termios attributes{};
        if (platform.GetAttributes(fd, &attributes) != 0) {
            Report(SerialReport::ReadAttributes, errno);
            attributes = termios{};
        }
        termios wanted = attributes;
        if (!BuildLineAttributes(settings, wanted)) {
            Report(SerialReport::WriteAttributes);  // a setting termios has no value for
        } else if (platform.SetAttributes(fd, &wanted) != 0) {
            Report(SerialReport::WriteAttributes, errno);
        } else {
            // Read back what the driver really took.
            termios actual{};
            if (platform.GetAttributes(fd, &actual) == 0 && !LineAttributesTaken(wanted, actual)) {
                Report(SerialReport::WriteAttributes);
            }
        }
        if (linesSet) {
            SetControlLine(TIOCM_DTR, dtrSet, SerialReport::RaiseDtr);
            SetControlLine(TIOCM_RTS, rtsSet, SerialReport::DropRts);
        }
    }
    readInterval = configuredTimeouts.readInterval;
    readTotalMultiplier = configuredTimeouts.readTotalMultiplier;
    readTotalConstant = configuredTimeouts.readTotalConstant;
    writeTotalMultiplier = configuredTimeouts.writeTotalMultiplier;
    writeTotalConstant = configuredTimeouts.writeTotalConstant;
    dtrHandshake = settings.dtrControl == DTR_CONTROL_HANDSHAKE;
    xonLimit = settings.xonLimit;
    xoffLimit = settings.xoffLimit;
    return 0;
}

void SerialPortCore::SetControlLine(int line, bool raise, SerialReport failure) {
    if (!hasModemLines) {
        return;
    }
    const int result = raise ? platform.RaiseModemLines(fd, line) : platform.DropModemLines(fd, line);
    if (result < 0) {
        const int error = errno;
        if (NoSuchLine(error)) {
            hasModemLines = false;
        } else {
            Report(failure, error);
        }
    }
}

// --- closing -------------------------------------------------------------------

bool SerialPortCore::BeginClose() {
    std::lock_guard<std::mutex> lock(lifeMutex);
    if (openFlag.load() != 1) {
        return false;
    }
    openFlag = 0;
    closing = true;
    return true;
}

void SerialPortCore::WaitForCloseElsewhere() {
    std::unique_lock<std::mutex> lock(lifeMutex);
    lifeChanged.wait_for(lock, Millis(timings.closeWaitMs), [this] { return !closing; });
}

int SerialPortCore::Close() {
    if (!BeginClose()) {
        // A thread may be closing the port after a fatal problem; let it
        // finish so that the owner hears nothing more once this returns.
        WaitForCloseElsewhere();
        return SERIAL_PORT_NOT_OPEN;
    }
    CloseSequence(PortThread::Owner);
    return 0;
}

void SerialPortCore::Fatal(PortThread who, SerialReport report, int osError) {
    Report(report, osError);
    if (BeginClose()) {
        CloseSequence(who);
    }
    // Otherwise a close is already under way elsewhere and waits for this
    // thread, which now ends.
}

void SerialPortCore::RaiseStop() {
    {
        // Set under the lock, so that a thread about to wait on lifeChanged
        // sees it or is woken.
        std::lock_guard<std::mutex> lock(lifeMutex);
        stopping = true;
    }
    lifeChanged.notify_all();
    platform.RaiseSignal(stopSignal);  // if this fails, a close's wait runs out
}

// The exclusive-use flag outlives the descriptor on a terminal that stays
// open elsewhere (a pseudo-terminal's master, a device another process
// holds), so it is given up before the close; otherwise every later open by
// an ordinary user would fail with EBUSY.
void SerialPortCore::CloseDevice() {
    platform.GiveUpExclusive(fd);  // a device without the flag says ENOTTY: nothing to do
    platform.Close(fd);
    fd = -1;
}

void SerialPortCore::CloseSequence(PortThread who) {
    RaiseStop();
    bool ended = false;
    {
        std::unique_lock<std::mutex> lock(lifeMutex);
        ended = lifeChanged.wait_for(lock, Millis(timings.closeWaitMs), [this, who] {
            return (who == PortThread::Reader || !readerRunning) &&
                   (who == PortThread::Writer || !writerRunning);
        });
    }
    if (ended) {
        platform.ClearSignal(stopSignal);
        stopping = false;
    } else {
        // A thread is stuck. The stop signal stays raised so that it ends as
        // soon as it can; it shares this state, and the last of them to let
        // go closes the device, so its descriptor cannot be reused under it.
        Report(SerialReport::CloseTimedOut);
    }

    std::lock_guard<std::mutex> device(deviceMutex);
    SetControlLine(TIOCM_DTR, false, SerialReport::DropDtr);
    // When the attributes could not be read at open there is nothing to put
    // back: the port keeps the settings of this session.
    if (attributesSaved && platform.SetAttributes(fd, &savedAttributes) != 0) {
        Report(SerialReport::RestoreAttributes, errno);
    }
    if (platform.Flush(fd, TCIOFLUSH) != 0) {
        Report(SerialReport::Purge, errno);
    }
    if (ended) {
        CloseDevice();
    }
    {
        std::lock_guard<std::mutex> lock(lifeMutex);
        closing = false;
        linesSet = false;
    }
    lifeChanged.notify_all();
}

void SerialPortCore::ThreadStarted(std::int32_t bit) {
    // One atomic operation: both threads may clear their bits at once.
    threadsPending.fetch_and(~bit);
    {
        std::lock_guard<std::mutex> lock(lifeMutex);
        startPending &= ~bit;
    }
    lifeChanged.notify_all();
}

bool SerialPortCore::WaitForWriteQueue() {
    std::unique_lock<std::mutex> lock(lifeMutex);
    lifeChanged.wait(lock, [this] { return (startPending & 1) == 0 || stopping.load(); });
    return !stopping.load();
}

void SerialPortCore::ThreadEnded(PortThread who) {
    {
        std::lock_guard<std::mutex> lock(lifeMutex);
        if (who == PortThread::Reader) {
            readerRunning = false;
        } else {
            writerRunning = false;
        }
    }
    lifeChanged.notify_all();
}

// --- the write queue -------------------------------------------------------------

int SerialPortCore::Queue(std::int32_t kind, const std::uint8_t* data, std::int32_t length,
                          std::uint8_t byte, FullQueue whenFull) {
    WriteRequest* request = nullptr;
    int storeError = 0;
    {
        std::lock_guard<std::mutex> lock(queueLock);
        if (head == nullptr) {
            // No queue: the port is not open, or is closing and its writer
            // has dropped the queue already (a reply from a reader still
            // inside OnPortData). The close discards pending output anyway,
            // so the request is dropped quietly; nothing went wrong.
            return 0;
        }
        request = store.Take();
        if (request != nullptr) {
            request->kind = kind;
            request->length = length;
            request->byte = byte;
            request->data = data;
            request->previous = tail->previous;
            request->next = tail;
            tail->previous->next = request;
            tail->previous = request;
        } else {
            storeError = store.FailureError();
        }
    }
    if (request == nullptr) {  // the store is full, or could not grow
        if (storeError != 0 || whenFull == FullQueue::Report) Report(SerialReport::QueueFull, storeError);
        return 0;
    }
    const int signal = requestSignal.load();
    if (signal < 0) {
        Report(SerialReport::WakeWriter);
    } else if (platform.RaiseSignal(signal) != 0) {
        Report(SerialReport::WakeWriter, errno);
    }
    return 1;
}
