#include "app/main/startup/MainFormLogic.h"

#include <exception>

#include "app/files/FileIo.h"
#include "app/files/UserError.h"

namespace {

constexpr const char* kPortChangedFirst = "Comport Changed\rPlease restart the program";
constexpr const char* kPortChangedOther = "Comport Changed!\rPlease restart the program";

}  // namespace

MainFormLogic::MainFormLogic(MainFormHost& host, std::string programFolder, TSettings& settings)
    : host_(host),
      programFolder_(std::move(programFolder)),
      iniFile_(programFolder_ + kSettingsFileName),
      settings_(settings) {}

void MainFormLogic::FormCreate() {
    // A save of the settings killed before its rename left a temporary file.
    (void)RemoveStrayTemporaryFiles(iniFile_.Path());
    try {
        CreateSettingsFileIfMissing(iniFile_);
    } catch (const UserError& e) {
        // Reading a file that is not there gives the defaults of a new file,
        // so the program runs as on a first start, only without saving.
        host_.ShowMessage(e.what());
    }
    settings_ = ReadSettings(iniFile_);
    host_.MarkPortItem(settings_.Port >= 1 && settings_.Port <= 4 ? settings_.Port : 0);
    const std::int16_t result = host_.ConnectControl(PortName());
    if (result == 0) {
        host_.SetConnectionText(kUnitFoundText);
    } else {
        UnitGone();
    }
    host_.SetGridHeaders();
    host_.Maximise();
}

void MainFormLogic::ChoosePort(int port) {
    if (settings_.Port != port) host_.ShowMessage(port == 1 ? kPortChangedFirst : kPortChangedOther);
    settings_.Port = port;
}

void MainFormLogic::UnitGone() {
    const std::string reason = host_.DescribeMissingUnit(PortName());
    if (unit_ != Unit::Gone) host_.SetConnectionText(kUnitNotFoundText);
    if (unit_ == Unit::Found || reason != reason_) host_.ShowUnitState(false, reason);
    reason_ = reason;
    unit_ = Unit::Gone;
    checksInState_ = 0;
}

void MainFormLogic::TryAgain() {
    // While the device itself is missing (an adapter unplugged), a look at
    // the file system is all a try needs.
    if (!host_.PortDeviceExists(PortName())) {
        UnitGone();
        return;
    }
    const std::optional<std::int16_t> result = host_.ReconnectControl(PortName());
    if (!result) return;  // not just now: the next check tries
    checksInState_ = 0;
    if (*result == 0) {
        unit_ = Unit::Answering;
    } else {
        UnitGone();
    }
}

void MainFormLogic::ControlChecked(ControlReading reading) {
    ++checksInState_;
    switch (unit_) {
    case Unit::Found:
        if (reading == ControlReading::Failed) UnitGone();
        break;
    case Unit::Gone:
        if (checksInState_ >= kReconnectEveryChecks) TryAgain();
        break;
    case Unit::Answering:
        if (reading == ControlReading::Ready) {
            unit_ = Unit::Found;
            reason_.clear();
            host_.SetConnectionText(kUnitFoundText);
            host_.ShowUnitState(true, std::string());
        } else if (reading == ControlReading::Failed || checksInState_ >= kAnswerWaitChecks) {
            UnitGone();
        }
        break;
    }
}

MainFormLogic::SaveResult MainFormLogic::SaveEverything() {
    SaveResult result;
    auto attempt = [](std::vector<std::string>& failures, auto&& save) {
        try {
            save();
        } catch (const std::exception& e) {
            failures.emplace_back(e.what());
        }
    };
    attempt(result.settings, [&] { WriteSettings(iniFile_, settings_); });
    attempt(result.tables, [&] { host_.SaveCallLog(); });
    attempt(result.tables, [&] { host_.SavePhoneBook(); });
    return result;
}

MainFormLogic::CloseOutcome MainFormLogic::FormCloseQuery() {
    const SaveResult saved = SaveEverything();
    for (const std::string& text : saved.settings) host_.ShowError(text);
    for (const std::string& text : saved.tables) host_.ShowError(text);
    if (!saved.tables.empty()) {
        if (!saveFailureReported_) {
            // Calls or entries exist only in memory now: keep the window for
            // this request, so the user can make room and try again.
            saveFailureReported_ = true;
            return CloseOutcome::StayOpen;
        }
        // Told once already: the program can always be ended.
        host_.DisconnectControl();
        return CloseOutcome::Close;
    }
    saveFailureReported_ = false;
    if (!settings_.AllowCloseX || closeRequested_) {
        host_.DisconnectControl();
        return CloseOutcome::Close;
    }
    host_.MinimiseToTaskbar();
    return CloseOutcome::Minimise;
}

std::vector<std::string> MainFormLogic::CloseForShutdown() {
    closeRequested_ = true;
    SaveResult saved = SaveEverything();
    try {
        host_.DisconnectControl();
    } catch (const std::exception&) {
        // Ending anyway: the port is closed with the process.
    }
    saved.settings.insert(saved.settings.end(), saved.tables.begin(), saved.tables.end());
    return saved.settings;
}
