#include "app/windows/TrayIcon.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

#include "app/windows/ProgramIcon.h"

TrayIcon::TrayIcon(QWidget& window, Actions actions, QObject* parent)
    : QObject(parent), window_(window), actions_(std::move(actions)) {
    menu_ = new QMenu();
    connect(menu_->addAction(QStringLiteral("&Show")), &QAction::triggered, this, [this] { ShowWindow(); });
    connect(menu_->addAction(QStringLiteral("&Call Log")), &QAction::triggered, this, [this] {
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
        if (reason == QSystemTrayIcon::Trigger) ToggleWindow();
    });
    UpdateToolTip();
    if (QSystemTrayIcon::isSystemTrayAvailable()) icon_->show();
}

TrayIcon::~TrayIcon() { delete menu_; }

bool TrayIcon::Visible() const { return icon_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayIcon::SetPicture(const QPixmap& picture) {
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

void TrayIcon::UpdateToolTip() {
    QString tip = QStringLiteral("Brisa Ringlore");
    if (!lastCaller_.isEmpty()) tip += QStringLiteral("\nLast caller: ") + lastCaller_;
    if (!unitState_.isEmpty()) tip += QLatin1Char('\n') + unitState_;
    icon_->setToolTip(tip);
}

void TrayIcon::ShowWindow() {
    window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
    window_.show();
    window_.raise();
    window_.activateWindow();
}

void TrayIcon::ToggleWindow() {
    if (window_.isVisible() && !window_.isMinimized()) {
        window_.hide();
    } else {
        ShowWindow();
    }
}
