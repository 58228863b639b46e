#pragma once
// The remote commands of MQTT carried out on the running program: the
// control hangs up, the program's dialler dials (refused while a call rings
// or the line is in use), the last caller goes on the program folder's
// block list, and call blocking's switch is written to integrations.ini and
// applied.
#include <functional>

#include "app/main/startup/MqttCommandRunner.h"

class LineControl;
class ProgramData;

// `data` and `line` outlive the hooks. `integrationsChanged` runs after the
// program's settings took a new [Blocking] Enabled, to apply them.
RemoteCommandHooks ProgramCommandHooks(ProgramData& data, LineControl& line, std::function<void()> integrationsChanged);
