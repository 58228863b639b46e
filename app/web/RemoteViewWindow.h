#pragma once
// TForm8, the remote-viewing window: switches the page server, shows the
// address a browser on another computer should use (or why the page is not
// served), and sets the page's refresh interval. The server belongs to the
// program's data; this window drives it. The three settings come in as a
// value and every change goes back to the owner at once.
#include <QDialog>
#include <functional>

#include "app/web/PageService.h"
#include "app/web/RemoteViewChoices.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class LinkLabel;

class TForm8 : public QDialog {
    Q_OBJECT
public:
    // Runs the start-up steps: the "Enable HTTP Server." box from
    // `choices` (ticking it starts the server; a failure is shown and the
    // other steps still run), the "Auto refresh browser" box and the
    // interval box. `rebuildPage` is the main window's page build, which
    // "Update" runs once the new interval was handed back.
    TForm8(const RemoteViewChoices& choices, PageService& page, std::function<void()> rebuildPage,
           QWidget* parent = nullptr);
    ~TForm8() override;

    // Called at each change of a box and at each interval "Update" takes,
    // with the three settings as they now are.
    std::function<void(const RemoteViewChoices&)> changed;
    const RemoteViewChoices& Choices() const { return choices_; }

    bool ServerBoxTicked() const;
    bool RefreshBoxTicked() const;
    PageServer& Server() { return page_.Server(); }

    // Shows whether the page is served: while the server is switched on but
    // cannot run, a line says why.
    void ShowServerState();

    QCheckBox* CheckBox1 = nullptr;  // "Enable HTTP Server."
    QCheckBox* CheckBox2 = nullptr;  // "Auto refresh browser"
    QLineEdit* Edit1 = nullptr;      // refresh interval
    QPushButton* Button1 = nullptr;  // "Update"
    QLabel* Label2 = nullptr;        // the address
    QLabel* Label3 = nullptr;        // "Enter"
    LinkLabel* JDUrlLabel1 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* StateLabel = nullptr;  // why the page is not served, when it is not

    void Button1Click();

private:
    void CheckBox1Click(bool ticked);
    void Changed();

    void showEvent(QShowEvent* event) override;

    RemoteViewChoices choices_;
    PageService& page_;
    std::function<void()> rebuildPage_;
};
