#pragma once
// The main window's start-up and close path without any window: the settings
// file, the port menu, connecting the control, the close request and the
// close-to-taskbar mode. The window implements MainFormHost and forwards its
// handlers here, so all of it is tested without widgets.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/files/IniFile.h"
#include "app/main/settings/Settings.h"

class MainFormHost {
public:
    virtual ~MainFormHost() = default;
    // Puts the check mark on "COM&<port>" (1 to 4); 0 marks none.
    virtual void MarkPortItem(int port) = 0;
    // Calls the control's Connect; a failed call throws.
    virtual std::int16_t ConnectControl(const std::string& portName) = 0;
    // Replaces the control (a failed one stays failed) with a new one and
    // connects it: Connect's result. Nothing when the control cannot be
    // replaced just now (its events are being handled).
    virtual std::optional<std::int16_t> ReconnectControl(const std::string& portName) = 0;
    virtual void DisconnectControl() = 0;
    // The text of status panel 2.
    virtual void SetConnectionText(const std::string& text) = 0;
    // Why no unit answers on `portName`: the device the control tried and
    // the system's reason, or that the unit does not answer.
    virtual std::string DescribeMissingUnit(const std::string& portName) = 0;
    // Whether the device `portName` stands for is there at all.
    virtual bool PortDeviceExists(const std::string& portName) = 0;
    // Whether a unit answers; without one the lamp shows no line state and
    // `reason` says why.
    virtual void ShowUnitState(bool present, const std::string& reason) = 0;
    // Live-grid column widths and the seven header texts.
    virtual void SetGridHeaders() = 0;
    virtual void Maximise() = 0;
    virtual void MinimiseToTaskbar() = 0;
    // A modal box with OK.
    virtual void ShowMessage(const std::string& text) = 0;
    // The same with the error icon.
    virtual void ShowError(const std::string& text) = 0;
    // calls.log and phonebook.log in the program folder; both throw
    // UserError with the text for the user.
    virtual void SaveCallLog() = 0;
    virtual void SavePhoneBook() = 0;
};

inline constexpr const char* kUnitFoundText = "Ringlore found";
inline constexpr const char* kUnitNotFoundText = "Ringlore NOT found";
// What the control's counting members answer once it has failed for good
// (the unit never answered, the port failed or vanished).
inline constexpr std::int16_t kControlFailedStatus = -1;

// The control as the window's check each second finds it.
enum class ControlReading {
    Ready,   // connected, the unit has answered
    Busy,    // connected, waiting for the unit's first answer
    Failed,  // failed for good: the unit never answered, the port failed or vanished
};

// While no unit answers, a new connection is tried this often (in checks,
// one a second), and one that got no answer is given up after this long.
inline constexpr int kReconnectEveryChecks = 5;
inline constexpr int kAnswerWaitChecks = 10;

class MainFormLogic {
public:
    // `settings` is the run's record, read from the settings file by FormCreate.
    MainFormLogic(MainFormHost& host, std::string programFolder, TSettings& settings);

    const std::string& ProgramFolder() const { return programFolder_; }
    TSettings& Settings() { return settings_; }
    const TSettings& Settings() const { return settings_; }
    bool CloseRequested() const { return closeRequested_; }

    // Start-up: the settings file (created when missing), the port mark, the
    // connection, the grid headers, maximised. A settings file that cannot
    // be written is reported once and the defaults are used: the remaining
    // steps still run.
    void FormCreate();

    // "COM&1" to "COM&4": takes effect at the next start.
    void ChoosePort(int port);

    // F11: from now on every close request ends the program.
    void PressF11() { closeRequested_ = true; }

    // The control as the window finds it each second: the control raises no
    // event when it fails, so the window asks. A failed control means the
    // unit is not (or no longer) there: "Ringlore NOT found", with the reason.
    // While no unit answers, a new connection is made every few checks,
    // quietly; once a unit answers, "Ringlore found".
    void ControlChecked(ControlReading reading);

    bool UnitFound() const { return unit_ == Unit::Found; }

    enum class CloseOutcome { Close, Minimise, StayOpen };

    // A close request of the window (close button, "&Exit"). Saves the
    // settings, calls.log and phonebook.log, then ends or minimises. Each
    // failure is reported; a failed settings write does not stop the rest,
    // a failed calls.log or phonebook.log save keeps the window open for
    // this request (the user has been told), and a further request whose
    // saves fail again ends the program anyway.
    CloseOutcome FormCloseQuery();

    // The close at SIGTERM, SIGINT or the end of the session: the same saves
    // and the disconnect, never a message box. Returns the texts of what
    // could not be written (empty when everything was saved).
    std::vector<std::string> CloseForShutdown();

private:
    // Runs the three saves; returns the failures, split by whether they keep
    // the window open.
    struct SaveResult {
        std::vector<std::string> settings;
        std::vector<std::string> tables;
    };
    SaveResult SaveEverything();

    void UnitGone();
    void TryAgain();
    std::string PortName() const { return "COM" + std::to_string(settings_.Port); }

    MainFormHost& host_;
    std::string programFolder_;
    IniFile iniFile_;
    TSettings& settings_;  // zeros until FormCreate
    bool closeRequested_ = false;
    bool saveFailureReported_ = false;

    enum class Unit { Found, Gone, Answering };
    Unit unit_ = Unit::Found;
    int checksInState_ = 0;
    std::string reason_;  // why no unit answers, as last shown
};
