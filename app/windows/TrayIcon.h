#pragma once
// The program's icon in the desktop's system tray, where there is one: it
// shows the handset's state, its tooltip the last caller and whether a unit
// answers; a click shows or hides the main window; its menu offers Show,
// Call Log, Phone Book and Exit.
//
// A tray that starts after the program still gets the icon. On X11 the
// icon is kept shown from the start whether or not a tray is there: Qt's
// X11 integration follows the owner of the tray selection
// (_NET_SYSTEM_TRAY_S<n>) and docks the icon whenever a tray takes it,
// also after a tray is replaced. Elsewhere Qt settles on its tray once per
// program (the D-Bus StatusNotifierItem host it finds at the first look),
// so the icon is shown only when a tray is there at the start.
//
// While a modal window is open Qt gives the icon's own window no mouse
// input, so on X11 a filter of the native events sees a click on the icon;
// a click then shows the main window and raises the modal window, which
// is what stands between the user and everything else.
#include <QObject>
#include <QPixmap>
#include <QString>
#include <functional>
#include <memory>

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

    // Shows the icon (see above); `window` is the main window.
    TrayIcon(QWidget& window, Actions actions, QObject* parent = nullptr);
    ~TrayIcon() override;

    // Whether the icon is in a tray now (the close box can then hide the
    // window instead of minimising it).
    bool Visible() const;

    void SetPicture(const QPixmap& picture);
    void SetLastCaller(const QString& caller);
    void SetUnitState(const QString& state);
    QString ToolTip() const;

    QMenu* Menu() const { return menu_; }

    // A click on the icon: with a modal window open, the main window shown
    // and the modal window raised; otherwise ToggleWindow.
    void Clicked();
    // The window shown and raised, or hidden when it is on screen.
    void ToggleWindow();
    void ShowWindow();

private:
    class ClickFilter;

    void UpdateToolTip();

    QWidget& window_;
    Actions actions_;
    QSystemTrayIcon* icon_ = nullptr;
    QMenu* menu_ = nullptr;
    std::unique_ptr<ClickFilter> clickFilter_;
    QString lastCaller_;
    QString unitState_;
};
