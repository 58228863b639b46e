#include "control/serial/LineSettings.h"

#include "control/serial/SerialPlatform.h"

speed_t BaudConstant(std::uint32_t baudRate) {
    switch (baudRate) {
        case 50: return B50;
        case 75: return B75;
        case 110: return B110;
        case 134: return B134;
        case 150: return B150;
        case 200: return B200;
        case 300: return B300;
        case 600: return B600;
        case 1200: return B1200;
        case 1800: return B1800;
        case 2400: return B2400;
        case 4800: return B4800;
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        case 230400: return B230400;
        case 460800: return B460800;
        case 500000: return B500000;
        case 576000: return B576000;
        case 921600: return B921600;
        case 1000000: return B1000000;
        case 1152000: return B1152000;
        case 1500000: return B1500000;
        case 2000000: return B2000000;
        default: return B0;
    }
}

bool BuildLineAttributes(const LineSettings& settings, termios& attributes) {
    const speed_t speed = BaudConstant(settings.baudRate);
    if (speed == B0) {
        return false;
    }
    tcflag_t size = 0;
    switch (settings.byteSize) {
        case 5: size = CS5; break;
        case 6: size = CS6; break;
        case 7: size = CS7; break;
        case 8: size = CS8; break;
        default: return false;
    }
    tcflag_t parity = 0;
    switch (settings.parity) {
        case 0: break;
        case 1: parity = PARENB | PARODD; break;
        case 2: parity = PARENB; break;
        case 3: parity = PARENB | PARODD | CMSPAR; break;
        case 4: parity = PARENB | CMSPAR; break;
        default: return false;
    }
    if (settings.stopBits > 2) {
        return false;
    }
    termios t = attributes;
    if (cfsetspeed(&t, speed) != 0) {
        return false;
    }
    // Raw bytes both ways: no translation, no echo, no signal characters.
    t.c_iflag &= ~static_cast<tcflag_t>(BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                                         IXOFF | IXANY | INPCK);
    // A break is a line event, not data: without IGNBRK the driver would put
    // a 0x00 into the input, which inside a frame counts as a data byte.
    // The break counter (TIOCGICOUNT) still sees it.
    t.c_iflag |= IGNBRK;
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    // CLOCAL: the carrier-detect line must not hang the port up.
    t.c_cflag |= size | parity | CREAD | CLOCAL;
    if (settings.stopBits != 0) {
        t.c_cflag |= CSTOPB;  // one and a half stop bits are sent as two
    }
    if (parity != 0) {
        t.c_iflag |= INPCK;
    }
    if (settings.ctsOutFlow || settings.rtsControl == RTS_CONTROL_HANDSHAKE) {
        t.c_cflag |= CRTSCTS;
    }
    if (settings.xonXoffOut) {
        t.c_iflag |= IXON;
    }
    if (settings.xonXoffIn) {
        t.c_iflag |= IXOFF;
    }
    t.c_cc[VSTART] = static_cast<cc_t>(settings.xonChar);
    t.c_cc[VSTOP] = static_cast<cc_t>(settings.xoffChar);
    // A read returns whatever is there, at least one byte; the reader itself
    // gathers bytes until the line has been quiet for the read interval.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    attributes = t;
    return true;
}

bool LineAttributesTaken(const termios& wanted, const termios& actual) {
    const tcflag_t framing = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;
    return cfgetispeed(&wanted) == cfgetispeed(&actual) &&
           cfgetospeed(&wanted) == cfgetospeed(&actual) &&
           (wanted.c_cflag & framing) == (actual.c_cflag & framing);
}

std::uint32_t LineErrorFlags(const LineErrorCounters& before, const LineErrorCounters& now) {
    std::uint32_t flags = 0;
    if (now.bufOverrun != before.bufOverrun) flags |= LINE_ERROR_RXOVER;
    if (now.overrun != before.overrun) flags |= LINE_ERROR_OVERRUN;
    if (now.parity != before.parity) flags |= LINE_ERROR_RXPARITY;
    if (now.frame != before.frame) flags |= LINE_ERROR_FRAME;
    if (now.brk != before.brk) flags |= LINE_ERROR_BREAK;
    return flags;
}

DtrStep DtrHandshakeStep(bool dtrDropped, int queued, std::uint16_t xonLimit,
                         std::uint16_t xoffLimit) {
    const int freeBytes = DTR_QUEUE_SIZE - queued;
    if (!dtrDropped && freeBytes < static_cast<int>(xoffLimit)) {
        return DtrStep::Drop;
    }
    if (dtrDropped && queued < static_cast<int>(xonLimit)) {
        return DtrStep::Raise;
    }
    return DtrStep::Keep;
}
