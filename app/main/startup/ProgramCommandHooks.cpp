#include "app/main/startup/ProgramCommandHooks.h"

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/blocking/CallBlocking.h"
#include "app/blocking/ListEditing.h"
#include "app/integrations/IntegrationSettings.h"
#include "app/main/startup/LineControl.h"
#include "app/main/startup/ProgramData.h"
#include "app/tavilib/TTavi.h"

RemoteCommandHooks ProgramCommandHooks(ProgramData& data, LineControl& line, std::function<void()> integrationsChanged) {
    RemoteCommandHooks hooks;
    hooks.lineFree = [&data] { return data.Line().Free(); };
    hooks.hangup = [&line] { line.Control().Hangup(); };
    hooks.dial = [&line](const std::string& digits) { return line.Dialler().Dial(digits); };
    hooks.block = [&data](const std::string& number, const std::string& label) {
        // The number is the digits an incoming call carries: no country
        // form is needed. The lists are read again at the next look.
        AddRuleToListFile(data.ProgramFolder() + kBlockListFile, number, label, {});
    };
    hooks.setBlocking = [&data, changed = std::move(integrationsChanged)](bool on) {
        IntegrationSettings settings = data.Integrations();
        if (settings.BlockingEnabled == on) return;
        settings.BlockingEnabled = on;
        std::string failure;
        try {
            data.IntegrationsStore().Write(IntegrationKey::BlockingEnabled, settings);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        // The switch holds for the run even when the file cannot be written.
        data.Integrations() = settings;
        if (changed) changed();
        if (!failure.empty()) {
            throw std::runtime_error(std::string("call blocking switched ") + (on ? "on" : "off") +
                                     " for this run only: " + failure);
        }
    };
    hooks.report = [](const std::string& text) { std::fprintf(stderr, "BrisaRinglore: %s\n", text.c_str()); };
    return hooks;
}
