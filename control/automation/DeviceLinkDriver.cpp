// The production link of the control: a CDeviceLink on a serial port. Kept in
// its own file so that the rest of the control builds without the link.
#include <memory>

#include "control/automation/LinkDriver.h"
#include "control/automation/TaviCtrl.h"
#include "control/link/DeviceLink.h"
#include "control/serial/SerialPlatform.h"

namespace {

class DeviceLinkDriver final : public LinkDriver {
public:
    DeviceLinkDriver(LinkOwner* owner, SerialPlatform& platform) : link_(owner, platform) {}

    int SetComPortName(const char* name) override { return link_.SetComPortName(name); }
    int OpenLink() override { return link_.OpenLink(); }
    int CloseLink() override { return link_.CloseLink(); }
    int SendClock() override { return link_.SendClock(); }
    int SendDial(const char* number) override { return link_.SendDial(number); }
    int SendHangup() override { return link_.SendHangup(); }
    int RequestStoredCall() override { return link_.RequestStoredCall(); }
    std::uint32_t DroppedFrames() const override { return link_.DroppedFrames(); }

private:
    CDeviceLink link_;
};

}  // namespace

std::unique_ptr<LinkDriver> MakeDeviceLinkDriver(LinkOwner* owner, SerialPlatform& platform) {
    return std::make_unique<DeviceLinkDriver>(owner, platform);
}

LinkFactory DeviceLinkFactory(SerialPlatform& platform) {
    return [&platform](LinkOwner* owner) { return MakeDeviceLinkDriver(owner, platform); };
}

CTaviCtrl::CTaviCtrl(ControlSite* site) : CTaviCtrl(site, DeviceLinkFactory(PosixSerialPlatform())) {}
