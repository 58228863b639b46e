#pragma once
// The control's view of its device link: the handful of link operations it
// calls, behind one narrow interface so that the control logic can be run
// against a scripted link as well as the real CDeviceLink.

#include <cstdint>
#include <functional>
#include <memory>

class LinkOwner;
class SerialPlatform;

class LinkDriver {
public:
    virtual ~LinkDriver() = default;  // closes nothing: the control calls CloseLink first

    virtual int SetComPortName(const char* name) = 0;
    virtual int OpenLink() = 0;
    virtual int CloseLink() = 0;
    virtual int SendClock() = 0;
    virtual int SendDial(const char* number) = 0;
    virtual int SendHangup() = 0;
    virtual int RequestStoredCall() = 0;
    // Partial frames dropped after silence; a link that does not count says 0.
    virtual std::uint32_t DroppedFrames() const { return 0; }
};

// Makes a new link that posts to owner and arms its timers there.
using LinkFactory = std::function<std::unique_ptr<LinkDriver>(LinkOwner* owner)>;

// The real one: a CDeviceLink whose serial ports are made on platform, which
// must outlive the link.
std::unique_ptr<LinkDriver> MakeDeviceLinkDriver(LinkOwner* owner, SerialPlatform& platform);

// A factory of real links on platform. CTaviCtrl(site) uses the POSIX one; a
// test hands CTaviCtrl(site, factory) one that fails where it wants.
LinkFactory DeviceLinkFactory(SerialPlatform& platform);
