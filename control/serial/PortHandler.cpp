/*
 * Gives every handler the name tag SerialPort checks before binding.
 */
#include "control/serial/PortHandler.h"

#include <cstring>

PortHandler::PortHandler() : nameTag_{} { std::strcpy(nameTag_, "PortHandler"); }

PortHandler::~PortHandler() = default;
