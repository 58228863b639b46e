#pragma once
// TForm1, the main window: the live call grid, the hook picture, the status
// bar, the menu, and the caller-ID control Tavi1. Its start-up and close path
// live in MainFormLogic and its call handling in CallHandler; this class only
// shows, forwards and wires.
#include <QMainWindow>
#include <QTimer>
#include <memory>
#include <string>

#include "app/lineside/SystemLineSide.h"
#include "app/main/CallClockQt.h"
#include "app/main/CallHandler.h"
#include "app/main/LiveCallGrid.h"
#include "app/main/MainFormLogic.h"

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
};

class TForm1 : public QMainWindow, private MainFormHost, private CallHandlerEffects, private LiveCallGridObserver {
    Q_OBJECT
public:
    // Creates the control through the program folder's registration (throws
    // std::runtime_error naming what is missing) and runs FormCreate.
    explicit TForm1(const std::string& programFolder, QWidget* parent = nullptr);
    ~TForm1() override;

    // Start-up, after the other windows exist: the call handling gets the
    // call log and the phone book.
    void AttachWindows(const ProgramWindows& windows);

    MainFormLogic& Logic() { return logic_; }
    TSettings& Settings() { return logic_.Settings(); }
    LiveCallGrid& LiveGrid() { return liveGrid_; }
    CallHandler* Handler() { return handler_.get(); }
    const ProgramWindows& Windows() const { return windows_; }
    tavilib::TTavi& Control() { return *Tavi1; }

    // SIGTERM, SIGINT, the end of the session: saves everything and
    // disconnects without asking anything; the program then ends. Returns
    // the texts of what could not be written.
    std::vector<std::string> CloseForShutdown();

    // Builds the page from the live grid and hands it to the page server.
    void BuildCallLogPage();

    // Widgets the tests look at.
    QTableView* SortGrid1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* LedPanel = nullptr;
    QLabel* DateTimePanel = nullptr;
    QLabel* TextPanel = nullptr;
    QAction* Add1 = nullptr;
    QAction* ComItems[4] = {};
    QTimer Timer1;
    bool LedBusy() const { return ledBusy_; }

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
    void FormKeyDownF11();
    void Timer1Timer();

    // The control's four events.
    void Tavi1PhoneNumberChanged(const std::string& phoneNumber);
    void Tavi1StatusChanged(std::int16_t status);
    void Tavi1DialedChar(const std::string& dialedChar);
    void Tavi1EventChanged(std::int16_t eventCode);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenu();
    void BuildStatusBar();
    void BuildGrid();
    void ConnectControlEvents();
    void UpdateDateTimePanel();
    void CheckControl();
    QPixmap HookPicture(const char* fileName) const;
    void AfterCallEvent();

    // MainFormHost
    void MarkPortItem(int port) override;
    std::int16_t ConnectControl(const std::string& portName) override;
    void DisconnectControl() override;
    void SetConnectionText(const std::string& text) override;
    void SetGridHeaders() override;
    void Maximise() override;
    void MinimiseToTaskbar() override;
    void ShowMessage(const std::string& text) override;
    void SaveCallLog() override;
    void SavePhoneBook() override;

    // CallHandlerEffects
    void WakeMonitor() override;
    void SetApplicationTitle(const std::string& text) override;
    void ShowHookPicture(bool offHook) override;
    void SetLedBusy(bool busy) override;
    void RebuildPage() override;
    void ShowPopup(const std::string& caption, const std::string& name, const std::string& number,
                   const std::string& company) override;
    void ShowAddEntry(const std::string& number) override;
    void EnableAddSelected() override;
    void SetSelectedRowText(const std::string& text) override;
    void ReportError(const std::string& text) override;

    // LiveCallGridObserver
    void RowInserted(std::size_t row) override;
    void CellChanged(std::size_t column, std::size_t row) override;

    std::unique_ptr<tavilib::TTavi> Tavi1;
    MainFormLogic logic_;
    LiveCallGrid liveGrid_;
    TextTableModel* liveModel_ = nullptr;
    QSortFilterProxyModel* liveSort_ = nullptr;
    QSocketNotifier* controlNotifier_ = nullptr;
    QTimer clockTimer_;
    SystemLineSide lineSide_;
    CallClockQt clock_;
    std::unique_ptr<CallHandler> handler_;
    ProgramWindows windows_;
    bool ledBusy_ = false;
};
