/*
 * Puts the program's icon in the system tray with a menu and a tooltip, and shows, hides or raises
 * the main window on a click. Qt's activated signal and, on X11, a native event filter both lead
 * to Clicked. While a modal window is open, Clicked brings that window and the main window
 * forward; otherwise it toggles the main window. The tooltip is rebuilt from the last caller and
 * the unit state each time either is set. The filter is removed in the destructor before the
 * parentless menu is deleted.
 */
#include "app/windows/TrayIcon.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include "app/windows/ProgramIcon.h"

namespace {

// "xcb" is Qt's platform name for X11.
bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

}  // namespace

// Sees a left click on the icon that Qt holds back because a modal window
// is open, and hands it to the icon a moment later, outside the filter.
class TrayIcon::ClickFilter : public QAbstractNativeEventFilter {
public:
    explicit ClickFilter(TrayIcon& tray) : tray_(tray) { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~ClickFilter() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    ClickFilter(const ClickFilter&) = delete;
    ClickFilter& operator=(const ClickFilter&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit of response_type marks an event sent by another client; masking it lets such
        // a press count too.
        if ((event->response_type & 0x7F) != XCB_BUTTON_PRESS) return false;
        const auto* press = static_cast<const xcb_button_press_event_t*>(message);
        // Only a left press while a modal window is active is taken. Without a modal window, Qt
        // delivers the click itself through activated, and handling it here as well would toggle
        // the window twice.
        if (press->detail != XCB_BUTTON_INDEX_1 || QApplication::activeModalWidget() == nullptr) return false;
        if (!IsIconWindow(press->event)) return false;
        // The zero-delay timer runs Clicked after native dispatch, not inside it; with the tray as
        // context, the call is dropped if the tray is gone first.
        QTimer::singleShot(0, &tray_, [tray = &tray_] { tray->Clicked(); });
        return false;  // Qt drops it for the modal window as before
    }

private:
    // Qt's X11 tray icon is a window of its own, a top-level widget it names
    // "QSystemTrayIconSys"; the program has one icon.
    static bool IsIconWindow(xcb_window_t window) {
        for (const QWidget* widget : QApplication::topLevelWidgets()) {
            // The first top-level widget whose native window matches decides the answer.
            if (widget->internalWinId() == window) return widget->objectName() == QLatin1String("QSystemTrayIconSys");
        }
        return false;
    }

    TrayIcon& tray_;
};

TrayIcon::TrayIcon(QWidget& window, Actions actions, QObject* parent)
    : QObject(parent), window_(window), actions_(std::move(actions)) {
    // The menu has no parent; the destructor deletes it.
    menu_ = new QMenu();
    connect(menu_->addAction(QStringLiteral("&Show")), &QAction::triggered, this, [this] { ShowWindow(); });
    connect(menu_->addAction(QStringLiteral("&Call Log")), &QAction::triggered, this, [this] {
        // Each action is optional: an empty function makes its item do nothing.
        if (actions_.callLog) actions_.callLog();
    });
    connect(menu_->addAction(QStringLiteral("&Phone Book")), &QAction::triggered, this, [this] {
        if (actions_.phoneBook) actions_.phoneBook();
    });
    menu_->addSeparator();
    connect(menu_->addAction(QStringLiteral("E&xit")), &QAction::triggered, this, [this] {
        if (actions_.exit) actions_.exit();
    });

    icon_ = new QSystemTrayIcon(QIcon(ProgramIcon()), this);
    icon_->setContextMenu(menu_);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a plain click counts; context-menu and double-click activations are left alone.
        if (reason == QSystemTrayIcon::Trigger) Clicked();
    });
    UpdateToolTip();
    if (OnX11()) {
        clickFilter_ = std::make_unique<ClickFilter>(*this);
        icon_->show();
    } else if (QSystemTrayIcon::isSystemTrayAvailable()) {
        icon_->show();
    }
}

TrayIcon::~TrayIcon() {
    // Uninstalled first, so no native event reaches the filter while the rest of the tray is torn
    // down.
    clickFilter_.reset();
    delete menu_;
}

// On X11 the icon is shown even without a tray, so isVisible alone is not enough.
bool TrayIcon::Visible() const { return icon_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayIcon::SetPicture(const QPixmap& picture) {
    // A null pixmap leaves the current picture in place.
    if (!picture.isNull()) icon_->setIcon(QIcon(picture));
}

void TrayIcon::SetLastCaller(const QString& caller) {
    lastCaller_ = caller;
    UpdateToolTip();
}

void TrayIcon::SetUnitState(const QString& state) {
    unitState_ = state;
    UpdateToolTip();
}

QString TrayIcon::ToolTip() const { return icon_->toolTip(); }

void TrayIcon::UpdateToolTip() {
    QString tip = QStringLiteral("Brisa Ringlore");
    if (!lastCaller_.isEmpty()) tip += QStringLiteral("\nLast caller: ") + lastCaller_;
    // With neither set, the tip is only the program's name; with both set, it has three lines: the
    // name, "Last caller: ..." and the state.
    if (!unitState_.isEmpty()) tip += QLatin1Char('\n') + unitState_;
    icon_->setToolTip(tip);
}

void TrayIcon::ShowWindow() {
    // Only the minimised bit is cleared, so a maximised window comes back maximised.
    window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
    window_.show();
    window_.raise();
    window_.activateWindow();
}

void TrayIcon::Clicked() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) {
        ToggleWindow();
        return;
    }
    // Hiding the window now would leave the modal window on its own; the
    // user is shown what waits for an answer instead.
    ShowWindow();
    modal->show();
    modal->raise();
    modal->activateWindow();
}

void TrayIcon::ToggleWindow() {
    // A minimised window counts as off screen, so a click restores it instead of hiding it.
    if (window_.isVisible() && !window_.isMinimized()) {
        window_.hide();
    } else {
        ShowWindow();
    }
}
