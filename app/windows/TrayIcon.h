#pragma once
// The program's icon in the desktop's system tray, where there is one: it
// shows the handset's state, its tooltip the last caller and whether a unit
// answers; a click shows or hides the main window; its menu offers Show,
// Call Log, Phone Book and Exit.
#include <QObject>
#include <QPixmap>
#include <QString>
#include <functional>

class QMenu;
class QSystemTrayIcon;
class QWidget;

class TrayIcon : public QObject {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> callLog;
        std::function<void()> phoneBook;
        std::function<void()> exit;
    };

    // Shows the icon when the desktop has a tray; `window` is the main window.
    TrayIcon(QWidget& window, Actions actions, QObject* parent = nullptr);
    ~TrayIcon() override;

    // Whether the icon is in a tray now (the close box can then hide the
    // window instead of minimising it).
    bool Visible() const;

    void SetPicture(const QPixmap& picture);
    void SetLastCaller(const QString& caller);
    void SetUnitState(const QString& state);

    QMenu* Menu() const { return menu_; }

    // A click: the window shown and raised, or hidden when it is on screen.
    void ToggleWindow();
    void ShowWindow();

private:
    void UpdateToolTip();

    QWidget& window_;
    Actions actions_;
    QSystemTrayIcon* icon_ = nullptr;
    QMenu* menu_ = nullptr;
    QString lastCaller_;
    QString unitState_;
};
