#include "app/main/window/MainWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QSocketNotifier>
#include <QSortFilterProxyModel>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <utility>

#include "app/calllog/CallLogWindow.h"
#include "app/files/LocaleTimeFormat.h"
#include "app/main/calls/CallNaming.h"
#include "app/main/calls/CallerPopupOnRing.h"
#include "app/main/settings/SettingsChoices.h"
#include "app/main/startup/UnansweredCheck.h"
#include "app/main/window/LiveGridView.h"
#include "app/main/startup/MissingUnit.h"
#include "app/main/window/MonitorWake.h"
#include "app/files/UserError.h"
#include "app/phonebook/AddEntryDialog.h"
#include "app/phonebook/PhoneBookWindow.h"
#include "app/tavilib/ProgramFolder.h"
#include "app/web/RemoteViewWindow.h"
#include "app/windows/AboutBox.h"
#include "app/windows/CallerPopup.h"
#include "app/windows/DialFromList.h"
#include "app/windows/ErrorBoundary.h"
#include "app/windows/GeneralSetup.h"
#include "app/windows/ProgramIcon.h"
#include "app/windows/QtText.h"
#include "app/windows/TextTableModel.h"
#include "app/windows/TrayIcon.h"
#include "app/windows/UserDialogs.h"
#include "app/main/startup/NamingSettings.h"
#include "app/integrations/IntegrationsWindow.h"
#include "app/main/window/ListRuleRequests.h"

namespace {

// The call-log filter and the phone book's import compare numbers for the
// country of integrations.ini.
void GiveCountry(const ProgramWindows& windows, const NumberSettings& numbers) {
    if (windows.callLog != nullptr) windows.callLog->SetNumberSettings(numbers);
    if (windows.phoneBook != nullptr) windows.phoneBook->SetNumberSettings(numbers);
}

constexpr int kLiveColumnWidths[kLiveColumns] = {65, 65, 50, 200, 175, 175, 65};

// A column's width: as designed, or wider where the locale's dates and
// times need more room to be read whole.
int LiveColumnWidth(const QWidget& view, std::size_t column) {
    const QLocale locale = QLocale::system();
    QString sample;
    if (column == LIVE_DATE) sample = locale.toString(QDate(2026, 12, 28), QLocale::ShortFormat);
    if (column == LIVE_TIME || column == LIVE_DURATION)
        sample = locale.toString(QTime(23, 59, 59), TimeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat)));
    const int needed = sample.isEmpty() ? 0 : view.fontMetrics().horizontalAdvance(sample) + 12;
    return std::max(kLiveColumnWidths[column], needed);
}
constexpr int kFirstPageDelayMs = 10000;

// The LED of the status bar: a green lamp while the line is free, a red one
// while the handset is off hook, a grey one while no unit answers.
QPixmap LedPicture(bool busy, bool unitPresent) {
    QPixmap picture(14, 14);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 1));
    painter.setBrush(!unitPresent ? QColor(150, 150, 150) : busy ? QColor(220, 0, 0) : QColor(0, 190, 0));
    painter.drawEllipse(QRectF(1.5, 1.5, 11, 11));
    return picture;
}

}  // namespace

TForm1::TForm1(ProgramData& programData, ProgramParts& parts, QWidget* parent)
    : QMainWindow(parent),
      data_(programData),
      parts_(parts),
      logic_(*this, programData.ProgramFolder(), programData.Settings()) {
    setWindowTitle(QStringLiteral("Brisa Ringlore"));
    setWindowIcon(QIcon(ProgramIcon()));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* panel1 = new QWidget(central);
    panel1->setFixedHeight(49);
    panel1->setAutoFillBackground(true);
    auto* panelLayout = new QHBoxLayout(panel1);
    panelLayout->setContentsMargins(8, 8, 8, 8);
    auto* image1 = new QLabel(panel1);
    image1->setFixedSize(31, 32);
    image1->setPixmap(ProgramIcon().copy(0, 0, 31, 32));
    Image2 = new QLabel(panel1);
    Image2->setFixedSize(32, 32);
    // The hook pictures are decoration: without one the program starts and
    // says so once its windows are there.
    try {
        Image2->setPixmap(HookPicture("onhook.bmp"));
    } catch (const UserError& e) {
        startupReports_.emplace_back(e.what());
    }
    panelLayout->addWidget(image1);
    panelLayout->addWidget(Image2);
    panelLayout->addStretch(1);
    layout->addWidget(panel1);

    Label1 = new QLabel(central);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setStyleSheet(QStringLiteral("color: #FF0000;"));
    layout->addWidget(Label1);

    BuildGrid();
    layout->addWidget(SortGrid1, 1);
    setCentralWidget(central);

    BuildMenu();
    BuildStatusBar();

    // The main window's designed size, centred, before start-up maximises it.
    resize(492, 199 + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());

    tray_ = new TrayIcon(*this,
                         {[this] { CallLog1Click(); }, [this] { Database1Click(); },
                          [this] {
                              logic_.PressF11();
                              close();
                          }},
                         this);
    ProgramParts::Shown shown;
    shown.integrationsApplied = [this] { GiveCountry(windows_, NumbersOf(data_.Integrations())); };
    // A switch changed from outside shows at once on an open window.
    shown.integrationsChangedOutside = [this] {
        if (windows_.integrations != nullptr && windows_.integrations->isVisible())
            windows_.integrations->Load(data_.IntegrationsStore().ReadWithProblems());
    };
    shown.integrationState = [this](ProgramIntegrations::Part part, const std::string& text) {
        ShowIntegrationState(part, text);
    };
    parts_.Show(std::move(shown));

    // The call handling exists before the control is connected, so no event
    // of the control ever finds it missing.
    parts_.StartCallHandling(lineSide_, static_cast<CallHandlerEffects&>(*this));
    ListenToCalls();
    data_.OnPageRebuilt([this] {
        if (windows_.remote != nullptr) windows_.remote->ShowServerState();
    });
    LineControl::Host host;
    host.guarded = [this](const std::function<void()>& step) { ui::Guarded(this, step); };
    host.reportException = [this](std::exception_ptr error) { ui::ReportException(this, error); };
    host.phoneNumber = [this](const std::string& number) { Tavi1PhoneNumberChanged(number); };
    host.dialledChar = [this](const std::string& text) { Tavi1DialedChar(text); };
    host.hookEvent = [this](std::int16_t code) { Tavi1EventChanged(code); };
    host.keptNote = [this](const std::string& note, bool) { NotePanel->setText(ToQString(note)); };
    host.message = [this](const std::string& text) { ui::ShowMessage(this, text); };
    parts_.StartLine(std::move(host));

    Timer1.setSingleShot(true);
    Timer1.setInterval(kFirstPageDelayMs);
    connect(&Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer1.start();

    ui::Guarded(this, [this] { logic_.FormCreate(); });
}

TForm1::~TForm1() {
    // Nothing of the program's parts reaches this window any more: the
    // control's events are no longer read, and the additions show nothing.
    // Then the child windows, views and models, which refer to the settings
    // and the tables, go first.
    data_.LiveGrid().SetObserver(nullptr);
    for (const CallEventPublisher::ListenerId id : listeners_) data_.CallEvents().Remove(id);
    parts_.WindowGone();
    data_.OnPageRebuilt({});
    data_.StopCallHandling();
    const ProgramWindows w = windows_;
    for (QWidget* window : {static_cast<QWidget*>(w.about), static_cast<QWidget*>(w.callLog),
                            static_cast<QWidget*>(w.phoneBook), static_cast<QWidget*>(w.remote),
                            static_cast<QWidget*>(w.addEntry), static_cast<QWidget*>(w.general),
                            static_cast<QWidget*>(w.popup)})
        delete window;
    delete centralWidget();
    delete liveSort_;
    delete liveModel_;
}

void TForm1::AttachWindows(const ProgramWindows& windows) {
    windows_ = windows;
    GiveCountry(windows_, NumbersOf(data_.Integrations()));
    if (windows_.callLog != nullptr) {
        TForm4* callLog = windows_.callLog;
        callLog->CallLogChanged();  // calls recorded while the windows were made
        // The call-log window is told once for each change of its rows: a
        // new row, a digit, the end of the calls at an on hook, kept calls.
        listeners_.push_back(data_.CallEvents().Add(
            "call-log window", ReportedOncePerCause("The call-log window", [callLog](const CallEvent& event) {
                using Kind = CallEvent::Kind;
                if (event.kind == Kind::Ring || event.kind == Kind::DialledDigit || event.kind == Kind::OnHook ||
                    event.kind == Kind::Kept)
                    callLog->CallLogChanged();
            })));
    }
    if (const std::optional<PendingPopup> popup = std::exchange(pendingPopup_, std::nullopt))
        ui::Guarded(this, [&] { ShowPopup(popup->caption, popup->name, popup->number, popup->company); });
}

ProgramDialler& TForm1::Dialler() { return parts_.Dialler(); }

tavilib::TTavi& TForm1::Control() { return parts_.Line().Control(); }

std::vector<std::string> TForm1::TakeStartupReports() { return std::exchange(startupReports_, {}); }

void TForm1::BuildGrid() {
    liveModel_ =
        new TextTableModel([this]() -> const TextTableModel::Rows& { return data_.LiveGrid().Rows(); }, this);
    data_.LiveGrid().SetObserver(this);
    liveSort_ = new QSortFilterProxyModel(this);
    liveSort_->setSourceModel(liveModel_);
    liveSort_->setSortCaseSensitivity(Qt::CaseInsensitive);
    liveSort_->setDynamicSortFilter(true);

    auto* view = new LiveGridView(this);
    SortGrid1 = view;
    view->setModel(liveSort_);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setShowGrid(false);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->verticalHeader()->hide();
    // Rows as low as the font allows: the text must stay readable.
    view->verticalHeader()->setDefaultSectionSize(std::max(15, view->fontMetrics().height() + 2));
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setStretchLastSection(false);
    for (std::size_t c = 0; c < kLiveColumns; ++c) view->setColumnWidth(static_cast<int>(c), LiveColumnWidth(*view, c));
    // Unsorted until the user clicks a title; the first click sorts column
    // by column as the header says, newest-first stays the model's order.
    view->horizontalHeader()->setSortIndicator(-1, Qt::DescendingOrder);
    view->setSortingEnabled(true);
    connect(view, &LiveGridView::UserSelectedRow, this, [this](int viewRow) {
        ui::Guarded(this, [&] {
            const QModelIndex source = liveSort_->mapToSource(liveSort_->index(viewRow, 0));
            if (!source.isValid()) return;
            data_.Calls().RowSelected(static_cast<std::size_t>(source.row()) + 1);
        });
    });
    // "Dial…" on the selected call's number.
    connect(ui::AddDialAction(view), &QAction::triggered, this, [this] {
        ui::Guarded(this, [this] {
            const auto row = data_.Calls().SelectedRow();
            const bool call = row && *row < data_.LiveGrid().RowCount();
            ui::DialFromList(this, parts_.Dialler(), call ? data_.LiveGrid().Cell(LIVE_NUMBER, *row) : std::string());
        });
    });
    // The call log's calls with the selected call's number, and the lists.
    callsWithNumber_ = new QAction(QStringLiteral("Calls with this &Number"), view);
    callsWithNumber_->setObjectName(QStringLiteral("CallsWithNumberAction"));
    view->addAction(callsWithNumber_);
    connect(callsWithNumber_, &QAction::triggered, this, [this] {
        ui::Guarded(this, [this] {
            const std::string number = SelectedCallNumber();
            if (number.empty() || windows_.callLog == nullptr) return;
            windows_.callLog->ShowCallsWithNumber(number);
            windows_.callLog->ShowModal();
        });
    });
    listRuleRequest_ = MakeListRuleRequest(this, data_);
    listRules_ = ui::AddListRuleActions(view);
    listRules_.Connect(this, [this] { return SelectedCallNumber(); }, &listRuleRequest_);
    connect(view, &LiveGridView::UserSelectedRow, this, [this] { UpdateSelectedCallItems(); });
    // No call is selected yet (and the call handling comes later).
    callsWithNumber_->setEnabled(false);
    listRules_.Update(true, {});
}

std::string TForm1::SelectedCallNumber() const {
    const auto row = data_.Calls().SelectedRow();
    if (!row || *row >= data_.LiveGrid().RowCount()) return {};
    return data_.LiveGrid().Cell(LIVE_NUMBER, *row);
}

void TForm1::UpdateSelectedCallItems() {
    if (callsWithNumber_ == nullptr) return;
    const std::string number = SelectedCallNumber();
    callsWithNumber_->setEnabled(!number.empty());
    listRules_.Update(true, number);
}

void TForm1::BuildMenu() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    connect(file->addAction(QStringLiteral("&Exit")), &QAction::triggered, this, &TForm1::Exit1Click);

    QMenu* log = menuBar()->addMenu(QStringLiteral("&Log"));
    connect(log->addAction(QStringLiteral("&Call Log")), &QAction::triggered, this, &TForm1::CallLog1Click);
    connect(log->addAction(QStringLiteral("Calls &Kept by the Unit\u2026")), &QAction::triggered, this,
            &TForm1::KeptCalls1Click);
    log->addAction(callsWithNumber_);

    QMenu* book = menuBar()->addMenu(QStringLiteral("Phone Book"));
    connect(book->addAction(QStringLiteral("&Database")), &QAction::triggered, this, &TForm1::Database1Click);
    Add1 = book->addAction(QStringLiteral("&Add Selected Number"));
    Add1->setEnabled(false);
    connect(Add1, &QAction::triggered, this, &TForm1::Add1Click);
    book->addAction(listRules_.block);
    book->addAction(listRules_.allow);

    QMenu* setup = menuBar()->addMenu(QStringLiteral("&Setup"));
    QMenu* ports = setup->addMenu(QStringLiteral("&ComPort"));
    for (int n = 1; n <= 4; ++n) {
        QAction* item = ports->addAction(QStringLiteral("COM&%1").arg(n));
        item->setCheckable(true);
        // The marks show the port of this run; a choice applies at the next start.
        connect(item, &QAction::triggered, this, [this, n, item] {
            item->setChecked(!item->isChecked());
            ui::Guarded(this, [&] { logic_.ChoosePort(n); });
        });
        ComItems[n - 1] = item;
    }
    connect(setup->addAction(QStringLiteral("&HTTP")), &QAction::triggered, this, &TForm1::HTTP1Click);
    connect(setup->addAction(QStringLiteral("&General")), &QAction::triggered, this, &TForm1::General1Click);
    connect(setup->addAction(QStringLiteral("&Integrations\u2026")), &QAction::triggered, this,
            &TForm1::Integrations1Click);

    QMenu* about = menuBar()->addMenu(QStringLiteral("&About"));
    connect(about->addAction(QStringLiteral("About")), &QAction::triggered, this, &TForm1::About2Click);

    auto* f11 = new QShortcut(QKeySequence(Qt::Key_F11), this);
    f11->setContext(Qt::WindowShortcut);
    connect(f11, &QShortcut::activated, this, &TForm1::FormKeyDownF11);
}

void TForm1::BuildStatusBar() {
    LedPanel = new QLabel(this);
    LedPanel->setFixedWidth(50);
    LedPanel->setAlignment(Qt::AlignCenter);
    DateTimePanel = new QLabel(this);
    DateTimePanel->setTextFormat(Qt::PlainText);
    TextPanel = new QLabel(this);
    TextPanel->setTextFormat(Qt::PlainText);
    // Wide enough for the longest text each panel shows.
    const QFontMetrics metrics(DateTimePanel->font());
    // A fixed width: the text changes every second, and a label of fixed size
    // repaints itself alone instead of laying out the whole status bar again.
    // Opaque: its repaint each second paints the label alone, not the
    // status bar and the window behind it.
    DateTimePanel->setAutoFillBackground(true);
    DateTimePanel->setFixedWidth(std::max(150, metrics.horizontalAdvance(QStringLiteral("30 September 2026 23:59:59")) + 12));
    TextPanel->setMinimumWidth(std::max(50, metrics.horizontalAdvance(QString::fromLatin1(kUnitNotFoundText)) + 12));
    statusBar()->addWidget(LedPanel);
    statusBar()->addWidget(DateTimePanel);
    statusBar()->addWidget(TextPanel, 1);
    NotePanel = new QLabel(this);
    NotePanel->setTextFormat(Qt::PlainText);
    statusBar()->addPermanentWidget(NotePanel);
    ShowLed();

    UpdateDateTimePanel();
    clockTimer_.setInterval(1000);
    connect(&clockTimer_, &QTimer::timeout, this, &TForm1::UpdateDateTimePanel);
    // Each second also shows whether the unit is still there.
    connect(&clockTimer_, &QTimer::timeout, this, &TForm1::CheckControl);
    clockTimer_.start();
}

void TForm1::CheckControl() {
    ui::Guarded(this, [this] {
        const ControlReading reading = parts_.Line().Reading();
        logic_.ControlChecked(reading);
        parts_.Line().Checked(reading, logic_.UnitFound());
    });
}

void TForm1::KeptCalls1Click() {
    ui::Guarded(this, [this] { parts_.Line().FetchKeptCalls(logic_.UnitFound()); });
}

void TForm1::UpdateDateTimePanel() {
    // Nobody sees the clock of a hidden or minimised window: no text, no
    // repaint until it is shown again.
    if (!isVisible() || isMinimized()) return;
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    DateTimePanel->setText(locale.toString(now, QStringLiteral("dd MMMM yyyy")) + QLatin1Char(' ') +
                           locale.toString(now, QStringLiteral("hh:mm:ss")));
}

QPixmap TForm1::HookPicture(const char* fileName) const {
    const QString path = ToQString(logic_.ProgramFolder() + fileName);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError("Cannot open file \"" + FromQString(path) + "\". " + FromQString(file.errorString()));
    QPixmap picture;
    if (!picture.loadFromData(file.readAll(), "BMP"))
        throw UserError("Cannot read the picture \"" + FromQString(path) + "\": it is not a valid bitmap.");
    // Transparent like the panel: the bottom-left pixel's colour marks the background.
    const QImage image = picture.toImage();
    picture.setMask(QBitmap::fromImage(image.createMaskFromColor(image.pixel(0, image.height() - 1), Qt::MaskInColor)));
    return picture;
}

// ---- menu handlers -------------------------------------------------------

void TForm1::Exit1Click() { close(); }

void TForm1::CallLog1Click() {
    ui::Guarded(this, [this] { windows_.callLog->ShowModal(); });
}

void TForm1::Database1Click() {
    ui::Guarded(this, [this] { windows_.phoneBook->ShowModal(); });
}

void TForm1::Add1Click() {
    ui::Guarded(this, [this] { data_.Calls().AddSelectedNumber(); });
}

void TForm1::HTTP1Click() {
    ui::Guarded(this, [this] { windows_.remote->exec(); });
}

void TForm1::General1Click() {
    ui::Guarded(this, [this] {
        windows_.general->SetChoices(GeneralChoicesOf(data_.Settings()));
        windows_.general->exec();
    });
}

void TForm1::Integrations1Click() {
    ui::Guarded(this, [this] {
        if (windows_.integrations == nullptr) return;
        windows_.integrations->Load(data_.IntegrationsStore().ReadWithProblems());
        windows_.integrations->ShowLists(data_.ProgramFolder());
        for (const auto part : {ProgramIntegrations::Part::Mqtt, ProgramIntegrations::Part::Contacts,
                                ProgramIntegrations::Part::LineServer})
            ShowIntegrationState(part, parts_.Integrations().StateText(part));
        windows_.integrations->exec();
    });
}

void TForm1::ApplyIntegrations() { parts_.ApplyIntegrations(); }

void TForm1::ShowIntegrationState(ProgramIntegrations::Part part, const std::string& text) {
    if (windows_.integrations == nullptr) return;
    switch (part) {
        case ProgramIntegrations::Part::Mqtt:
            windows_.integrations->ShowMqttState(text);
            break;
        case ProgramIntegrations::Part::Contacts:
            windows_.integrations->ShowContactsState(text);
            break;
        case ProgramIntegrations::Part::LineServer:
            windows_.integrations->ShowServerState(text);
            break;
    }
}

void TForm1::About2Click() {
    ui::Guarded(this, [this] { windows_.about->exec(); });
}

void TForm1::FormKeyDownF11() { logic_.PressF11(); }

void TForm1::Timer1Timer() {
    Timer1.stop();
    ui::Guarded(this, [this] { BuildCallLogPage(); });
}

// ---- the control's events ---------------------------------------------------

void TForm1::Tavi1PhoneNumberChanged(const std::string& phoneNumber) {
    ui::Guarded(this, [&] { data_.Calls().IncomingNumber(phoneNumber); });
}

void TForm1::Tavi1StatusChanged(std::int16_t) {
    // The hook state arrives as EventChanged as well; nothing to do here.
}

void TForm1::Tavi1DialedChar(const std::string& dialedChar) {
    ui::Guarded(this, [&] { data_.Calls().DialledCharacter(dialedChar); });
}

void TForm1::Tavi1EventChanged(std::int16_t eventCode) {
    ui::Guarded(this, [&] { data_.Calls().HookEvent(eventCode); });
}

// ---- close ----------------------------------------------------------------

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    UpdateDateTimePanel();
}

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) UpdateDateTimePanel();
}

void TForm1::closeEvent(QCloseEvent* event) {
    MainFormLogic::CloseOutcome outcome = MainFormLogic::CloseOutcome::StayOpen;
    ui::Guarded(this, [&] { outcome = logic_.FormCloseQuery(); });
    if (outcome == MainFormLogic::CloseOutcome::Close) {
        event->accept();
        emit Closed();
    } else {
        event->ignore();
    }
}

std::vector<std::string> TForm1::CloseForShutdown() { return logic_.CloseForShutdown(); }

// ---- MainFormHost -----------------------------------------------------------

void TForm1::MarkPortItem(int port) {
    for (int n = 1; n <= 4; ++n) ComItems[n - 1]->setChecked(n == port);
}

std::int16_t TForm1::ConnectControl(const std::string& portName) { return parts_.Line().Connect(portName); }

std::optional<std::int16_t> TForm1::ReconnectControl(const std::string& portName) {
    return parts_.Line().Reconnect(portName);
}

void TForm1::DisconnectControl() { parts_.Line().Disconnect(); }

void TForm1::SetConnectionText(const std::string& text) {
    TextPanel->setText(ToQString(text));
    // A unit found at the start is never a change of state: the tray's
    // tooltip is told here. A missing unit comes with its reason through
    // ShowUnitState.
    if (text == kUnitFoundText) tray_->SetUnitState(QStringLiteral("Unit found"));
}

std::string TForm1::DescribeMissingUnit(const std::string& portName) {
    // The control finds a "COMn" link in the folder of the running program.
    return ::DescribeMissingUnit(tavilib::ProgramFolder(), portName);
}

bool TForm1::PortDeviceExists(const std::string& portName) {
    return ::PortDeviceExists(tavilib::ProgramFolder(), portName);
}

void TForm1::ShowUnitState(bool present, const std::string& reason) {
    unitPresent_ = present;
    TextPanel->setToolTip(ToQString(reason));
    ShowLed();
    tray_->SetUnitState(present ? QStringLiteral("Unit found") : QStringLiteral("No unit: ") + ToQString(reason));
    parts_.Line().LogDeviceErrors();
    if (present) {
        std::fprintf(stderr, "BrisaRinglore: %s\n", kUnitFoundText);
    } else {
        std::fprintf(stderr, "BrisaRinglore: %s: %s\n", kUnitNotFoundText, reason.c_str());
    }
}

void TForm1::SetGridHeaders() {
    for (std::size_t c = 0; c < kLiveColumns; ++c)
        SortGrid1->setColumnWidth(static_cast<int>(c), LiveColumnWidth(*SortGrid1, c));
    data_.LiveGrid().SetHeaders();
}

void TForm1::Maximise() { setWindowState(windowState() | Qt::WindowMaximized); }

void TForm1::MinimiseToTaskbar() {
    // With a tray icon the window goes there; otherwise to the taskbar.
    if (tray_ != nullptr && tray_->Visible()) {
        hide();
        return;
    }
    setWindowState((windowState() & ~Qt::WindowActive) | Qt::WindowMinimized);
}

void TForm1::ShowMessage(const std::string& text) { ui::ShowMessage(this, text); }

void TForm1::ShowError(const std::string& text) { ui::ShowMessage(this, text, ui::BoxKind::Error); }

void TForm1::SaveCallLog() {
    if (const auto notice = data_.CallLog().Save()) ui::ShowMessage(this, *notice);
}

void TForm1::SavePhoneBook() {
    // The window, when there is one, puts its current size and columns in.
    const auto notice = windows_.phoneBook != nullptr ? windows_.phoneBook->SavePhoneBook() : data_.PhoneBook().Save();
    if (notice) ui::ShowMessage(this, *notice);
}

// ---- CallHandlerEffects -------------------------------------------------------

void TForm1::WakeMonitor() { ::WakeMonitor(); }

void TForm1::SetApplicationTitle(const std::string& text) {
    setWindowTitle(ToQString(text));
}

void TForm1::ShowHookPicture(bool offHook) {
    const QPixmap picture = HookPicture(offHook ? "offhook.bmp" : "onhook.bmp");
    Image2->setPixmap(picture);
    tray_->SetPicture(picture);
}

void TForm1::SetLedBusy(bool busy) {
    ledBusy_ = busy;
    ShowLed();
}

void TForm1::ShowLed() {
    LedPanel->setPixmap(LedPicture(ledBusy_, unitPresent_));
    LedPanel->setToolTip(!unitPresent_ ? QStringLiteral("No unit")
                         : ledBusy_    ? QStringLiteral("Handset off hook")
                                       : QStringLiteral("Line free"));
}

void TForm1::BuildCallLogPage() {
    // The page shows the time of its build as a call's row shows a time.
    const std::optional<std::string> failure = data_.RebuildPage(parts_.Clock().Now().time);
    if (windows_.remote != nullptr) windows_.remote->ShowServerState();
    if (failure) ReportError(*failure);
}

void TForm1::ShowPopup(const std::string& caption, const std::string& name, const std::string& number,
                       const std::string& company) {
    if (windows_.popup == nullptr) {
        // Start-up has not made the pop-up yet: it shows once it is there.
        pendingPopup_ = PendingPopup{caption, name, number, company};
        return;
    }
    windows_.popup->ShowCaller(caption, name, number, company);
}

void TForm1::ListenToCalls() {
    CallEventPublisher& events = data_.CallEvents();
    // A call that rings on without an off hook is missed once its time is
    // up; the timer follows every call event.
    unanswered_ = new UnansweredCheck(
        data_.Calls(), parts_.Clock(), [this](const std::function<void()>& check) { ui::Guarded(this, check); }, this);
    auto unanswered = [this](const CallEvent& event) { unanswered_->CallEventMade(event); };
    listeners_.push_back(events.Add("unanswered check", ReportedOncePerCause("The unanswered check", unanswered)));
    parts_.ListenToCalls();
    // The tray's tooltip names the last caller as the window title does.
    auto tray = [this](const CallEvent& event) {
        if (event.kind != CallEvent::Kind::Ring) return;
        const std::string& name = event.cells[LIVE_NAME];
        tray_->SetLastCaller(ToQString(name == kUnknownCaller ? event.cells[LIVE_NUMBER] : name));
    };
    listeners_.push_back(events.Add("tray", ReportedOncePerCause("The tray", tray)));
    // Last: it shows a window.
    CallerPopupOnRing popup(data_.Settings(), [this](const std::string& caption, const std::string& name,
                                                     const std::string& number, const std::string& company) {
        ShowPopup(caption, name, number, company);
    });
    listeners_.push_back(events.Add("pop-up", ReportedOncePerCause("The pop-up", std::move(popup))));
}

void TForm1::ShowAddEntry(const std::string& number) {
    if (windows_.addEntry == nullptr) return;
    std::optional<PhoneBookEntry> entry = windows_.addEntry->AskForEntry(number);
    if (entry && windows_.phoneBook != nullptr) windows_.phoneBook->AddEntry(std::move(*entry));
}

void TForm1::EnableAddSelected() { Add1->setEnabled(true); }

void TForm1::SetSelectedRowText(const std::string& text) { Label1->setText(ToQString(text)); }

void TForm1::ReportError(const std::string& text) { ui::ShowMessage(this, text, ui::BoxKind::Error); }

// ---- LiveCallGridObserver ---------------------------------------------------------

void TForm1::RowAboutToBeInserted(std::size_t row) { liveModel_->BeginTableRowInsert(row); }

void TForm1::RowInserted(std::size_t) { liveModel_->EndTableRowInsert(); }

void TForm1::CellChanged(std::size_t column, std::size_t row) {
    liveModel_->TableCellChanged(column, row);
    // The selected call's number may come after the row was chosen.
    if (column == LIVE_NUMBER) UpdateSelectedCallItems();
}
