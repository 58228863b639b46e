#include "control/automation/DeviceError.h"

#include <system_error>

#include "platform/objectmodel/Cp1252.h"

std::string DescribeDeviceError(const DeviceError& error) {
    if (error.osError == 0) return error.text;
    // The system's message is in the locale's encoding, which is UTF-8 on
    // any current desktop; a message of another encoding is kept as it is.
    const std::string message = std::generic_category().message(error.osError);
    const auto inCodePage = automation::Utf8ToCp1252(message);
    return error.text + ": " + (inCodePage ? *inCodePage : message) + " (errno " +
           std::to_string(error.osError) + ")";
}
