#include "control/serial/PortDevice.h"

#include <fcntl.h>
#include <sys/ioctl.h>

#include <cerrno>

#include "control/serial/OwnerGate.h"
#include "control/serial/SerialPlatform.h"

namespace {

// Devices without modem lines answer the modem-line ioctls with one of
// these; that is not a failure.
bool NoSuchLine(int error) { return error == ENOTTY || error == EINVAL; }

}  // namespace

void PortDevice::Report(SerialReport report, int osError) { gate_.Report(SerialReportText(report), osError); }

int PortDevice::Descriptor() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fd_;
}

bool PortDevice::Open(const std::string& path) {
    const int device = platform_.Open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (device < 0) {
        Report(SerialReport::OpenDevice, errno);
        return false;
    }
    // Exclusive use: a second open of the device fails with EBUSY.
    if (platform_.TakeExclusive(device) < 0 && !NoSuchLine(errno)) {
        const int error = errno;  // before the close can change it
        platform_.Close(device);
        Report(SerialReport::OpenDevice, error);
        return false;
    }
    termios saved{};
    const bool attributesSaved = platform_.GetAttributes(device, &saved) == 0;
    const int error = errno;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        fd_ = device;
        savedAttributes_ = saved;
        attributesSaved_ = attributesSaved;
        hasModemLines_ = true;
    }
    if (!attributesSaved) {
        Report(SerialReport::SaveAttributes, error);
    }
    return true;
}

void PortDevice::SetOpeningLines() {
    std::lock_guard<std::mutex> lock(mutex_);
    SetControlLine(TIOCM_DTR, true, SerialReport::RaiseDtr);
    SetControlLine(TIOCM_RTS, false, SerialReport::DropRts);
    dtrSet_ = true;
    rtsSet_ = false;
    linesSet_ = true;
}

void PortDevice::Apply(const LineSettings& settings) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ < 0) {
        return;
    }
    termios attributes{};
    if (platform_.GetAttributes(fd_, &attributes) != 0) {
        Report(SerialReport::ReadAttributes, errno);
        attributes = termios{};
    }
    termios wanted = attributes;
    if (!BuildLineAttributes(settings, wanted)) {
        Report(SerialReport::WriteAttributes);  // a setting termios has no value for
    } else if (platform_.SetAttributes(fd_, &wanted) != 0) {
        Report(SerialReport::WriteAttributes, errno);
    } else {
        // Read back what the driver really took.
        termios actual{};
        if (platform_.GetAttributes(fd_, &actual) == 0 && !LineAttributesTaken(wanted, actual)) {
            Report(SerialReport::WriteAttributes);
        }
    }
    if (linesSet_) {
        SetControlLine(TIOCM_DTR, dtrSet_, SerialReport::RaiseDtr);
        SetControlLine(TIOCM_RTS, rtsSet_, SerialReport::DropRts);
    }
}

void PortDevice::SetControlLine(int line, bool raise, SerialReport failure) {
    if (!hasModemLines_) {
        return;
    }
    const int result = raise ? platform_.RaiseModemLines(fd_, line) : platform_.DropModemLines(fd_, line);
    if (result < 0) {
        const int error = errno;
        if (NoSuchLine(error)) {
            hasModemLines_ = false;
        } else {
            Report(failure, error);
        }
    }
}

void PortDevice::Release(bool closeNow) {
    std::lock_guard<std::mutex> lock(mutex_);
    SetControlLine(TIOCM_DTR, false, SerialReport::DropDtr);
    // When the attributes could not be read at open there is nothing to put
    // back: the port keeps the settings of this session.
    if (attributesSaved_ && platform_.SetAttributes(fd_, &savedAttributes_) != 0) {
        Report(SerialReport::RestoreAttributes, errno);
    }
    if (platform_.Flush(fd_, TCIOFLUSH) != 0) {
        Report(SerialReport::Purge, errno);
    }
    if (closeNow) {
        CloseLocked();
    }
    linesSet_ = false;
}

void PortDevice::CloseLeftOver() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ >= 0) {
        CloseLocked();
    }
}

// The exclusive-use flag outlives the descriptor on a terminal that stays
// open elsewhere (a pseudo-terminal's master, a device another process
// holds), so it is given up before the close; otherwise every later open by
// an ordinary user would fail with EBUSY.
void PortDevice::CloseLocked() {
    platform_.GiveUpExclusive(fd_);  // a device without the flag says ENOTTY: nothing to do
    platform_.Close(fd_);
    fd_ = -1;
}
