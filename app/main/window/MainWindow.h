#pragma once
// TForm1, the main window: the live call grid, the hook picture, the status
// bar, the menu, and the other windows. Its start-up and close path live in
// MainFormLogic, the control and the additions in ProgramParts (made before
// this window and ended after it), its call handling in CallHandler and what
// passes calls on in the listeners of the call events; this class only
// shows, forwards and wires.
#include <QMainWindow>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lineside/SystemLineSide.h"
#include "app/main/calls/CallHandler.h"
#include "app/main/calls/LiveCallGrid.h"
#include "app/main/startup/MainFormLogic.h"
#include "app/main/startup/ProgramData.h"
#include "app/windows/ListRuleActions.h"
#include "app/main/startup/ProgramParts.h"

class QAction;
class QLabel;
class QSocketNotifier;
class QSortFilterProxyModel;
class QTableView;
class TextTableModel;
class TAboutBox;
class TForm4;
class TForm5;
class TForm8;
class TForm9;
class TGeneral;
class TForm11;
class TIntegrations;
class TrayIcon;
class UnansweredCheck;
class ProgramDialler;

namespace tavilib {
class TTavi;
}

// The other windows, created after the main window in start-up order.
struct ProgramWindows {
    TAboutBox* about = nullptr;
    TForm4* callLog = nullptr;
    TForm5* phoneBook = nullptr;
    TForm8* remote = nullptr;
    TForm9* addEntry = nullptr;
    TGeneral* general = nullptr;
    TForm11* popup = nullptr;
    TIntegrations* integrations = nullptr;
};

class TForm1 : public QMainWindow, private MainFormHost, private CallHandlerEffects, private LiveCallGridObserver {
    Q_OBJECT
public:
    TrayIcon* Tray() { return tray_; }
    // The additions (notifications, MQTT, the line server, the address
    // books) and the windows that compare numbers follow integrations.ini:
    // at start and after every change in the Integrations window.
    void ApplyIntegrations();
    // The Integrations window changed a setting (a text field once the user
    // is done with it): applied at once.
    void IntegrationsChanged() { ApplyIntegrations(); }
    // Starts the call handling over `data`'s tables with `parts`' control,
    // and runs FormCreate, which connects the control: from then on every
    // call is recorded, whatever the other windows do. `data` and `parts`
    // outlive the window.
    TForm1(ProgramData& programData, ProgramParts& parts, QWidget* parent = nullptr);
    ~TForm1() override;

    // Start-up, after the other windows exist: they show what the handlers
    // change, and a pop-up that waited for its window is shown.
    void AttachWindows(const ProgramWindows& windows);

    // What start-up could not do and the user should hear once the windows
    // exist (a hook picture that could not be loaded); taken once.
    std::vector<std::string> TakeStartupReports();

    MainFormLogic& Logic() { return logic_; }
    ProgramData& Data() { return data_; }
    TSettings& Settings() { return data_.Settings(); }
    LiveCallGrid& LiveGrid() { return data_.LiveGrid(); }
    CallHandler& Handler() { return data_.Calls(); }
    const ProgramWindows& Windows() const { return windows_; }
    tavilib::TTavi& Control();
    // Dials for the user: the lists' "Dial…".
    ProgramDialler& Dialler();

    // SIGTERM, SIGINT, the end of the session: saves everything and
    // disconnects without asking anything; the program then ends. Returns
    // the texts of what could not be written.
    std::vector<std::string> CloseForShutdown();

    // Builds the page from the live grid and hands it to the page server;
    // a failure is shown (once, see PageService).
    void BuildCallLogPage();

    // Widgets the tests look at.
    QTableView* SortGrid1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* LedPanel = nullptr;
    QLabel* DateTimePanel = nullptr;
    QLabel* TextPanel = nullptr;
    QAction* Add1 = nullptr;
    QLabel* NotePanel = nullptr;  // what the program last did on its own (the unit's kept calls)
    QAction* ComItems[4] = {};
    QTimer Timer1;
    bool LedBusy() const { return ledBusy_; }
    // False while no unit answers: the lamp then shows no line state.
    bool UnitPresent() const { return unitPresent_; }

signals:
    // A close request was accepted: the program ends.
    void Closed();

public slots:
    void Exit1Click();
    void CallLog1Click();
    void Database1Click();
    void Add1Click();
    void HTTP1Click();
    void General1Click();
    void About2Click();
    // Setup -> "Integrations...".
    void Integrations1Click();
    // Log -> "Calls Kept by the Unit...": the calls the unit kept go into
    // the call log.
    void KeptCalls1Click();
    void FormKeyDownF11();
    void Timer1Timer();

    // The control's four events.
    void Tavi1PhoneNumberChanged(const std::string& phoneNumber);
    void Tavi1StatusChanged(std::int16_t status);
    void Tavi1DialedChar(const std::string& dialedChar);
    void Tavi1EventChanged(std::int16_t eventCode);

protected:
    void closeEvent(QCloseEvent* event) override;
    // The clock panel is brought up to date as the window comes back.
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildMenu();
    void BuildStatusBar();
    void BuildGrid();
    void UpdateDateTimePanel();
    void CheckControl();
    void ShowLed();
    QPixmap HookPicture(const char* fileName) const;
    // A state of the additions, on the Integrations window once it exists.
    void ShowIntegrationState(ProgramIntegrations::Part part, const std::string& text);
    // The live grid's selected call and its number (empty without one), and
    // the items on it, enabled for a call with a number.
    std::string SelectedCallNumber() const;
    void UpdateSelectedCallItems();
    // Adds what listens to the call events from the start; the call-log
    // window's listener comes with the windows.
    void ListenToCalls();
    // The caller pop-up, shown without waiting for it to close.
    void ShowPopup(const std::string& caption, const std::string& name, const std::string& number,
                   const std::string& company);

    // MainFormHost
    void MarkPortItem(int port) override;
    std::int16_t ConnectControl(const std::string& portName) override;
    std::optional<std::int16_t> ReconnectControl(const std::string& portName) override;
    void DisconnectControl() override;
    void SetConnectionText(const std::string& text) override;
    std::string DescribeMissingUnit(const std::string& portName) override;
    bool PortDeviceExists(const std::string& portName) override;
    void ShowUnitState(bool present, const std::string& reason) override;
    void SetGridHeaders() override;
    void Maximise() override;
    void MinimiseToTaskbar() override;
    void ShowMessage(const std::string& text) override;
    void ShowError(const std::string& text) override;
    void SaveCallLog() override;
    void SavePhoneBook() override;

    // CallHandlerEffects
    void WakeMonitor() override;
    void SetApplicationTitle(const std::string& text) override;
    void ShowHookPicture(bool offHook) override;
    void SetLedBusy(bool busy) override;
    void ShowAddEntry(const std::string& number) override;
    void EnableAddSelected() override;
    void SetSelectedRowText(const std::string& text) override;
    void ReportError(const std::string& text) override;

    // LiveCallGridObserver
    void RowAboutToBeInserted(std::size_t row) override;
    void RowInserted(std::size_t row) override;
    void CellChanged(std::size_t column, std::size_t row) override;

    ProgramData& data_;
    // The clock, the control with its dialler and the additions.
    ProgramParts& parts_;
    MainFormLogic logic_;
    TextTableModel* liveModel_ = nullptr;
    QSortFilterProxyModel* liveSort_ = nullptr;
    QTimer clockTimer_;
    SystemLineSide lineSide_;
    ProgramWindows windows_;
    bool ledBusy_ = false;
    bool unitPresent_ = true;
    std::vector<std::string> startupReports_;
    // On the selected call: "Calls with this Number", "Block this Number…",
    // "Allow this Number…" (the grid's menu and the menu bar).
    QAction* callsWithNumber_ = nullptr;
    ui::ListRuleActions listRules_;
    ListRuleRequest listRuleRequest_;
    // A caller whose pop-up came before its window existed.
    struct PendingPopup {
        std::string caption, name, number, company;
    };
    std::optional<PendingPopup> pendingPopup_;
    TrayIcon* tray_ = nullptr;
    UnansweredCheck* unanswered_ = nullptr;
    // What this window added to the call events' publisher; removed before
    // what they refer to goes.
    std::vector<CallEventPublisher::ListenerId> listeners_;
};
