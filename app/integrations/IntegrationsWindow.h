#pragma once
#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/integrations/IntegrationSettings.h"

class QBoxLayout;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class RuleListEditor;

// The Integrations window: the settings of integrations.ini as its owner
// reads them before each showing, each change handed back when the user has
// made it: a box at its click, a text field when the user leaves it, presses
// Enter or closes the window (not at each key stroke, so that a half-typed
// host or topic prefix never reaches the broker). There is no OK or Cancel;
// Close (also Enter and Escape) closes. The window names the values of the
// file that cannot be used. The MQTT fields are greyed out while MQTT is
// off. The contacts part takes the country numbers are compared for (only a
// region the number library knows), the vCard file or folder (typed or
// browsed for), the CardDAV book's URL and account and how often it is
// looked at, and shows the address books' state. Each part is a page,
// chosen in the list on the left. The Blocking page has the three switches
// of [Blocking] and both list files, edited in place (see RuleListEditor).
class TIntegrations : public QDialog {
    Q_OBJECT
public:
    explicit TIntegrations(QWidget* parent = nullptr);
    // The fields let go of the window first: the dialog's own destructor
    // hides it, and the field losing the focus then must not call back
    // into a window that is half gone.
    ~TIntegrations() override;

    // Sets every control from `reading` without handing anything back.
    void Load(const IntegrationsReading& reading);

    // Called after each change with the setting the user changed and every
    // setting as it now is. What it throws is reported in a box; the change
    // still holds in the window.
    std::function<void(IntegrationKey key, const IntegrationSettings& settings)> changed;

    // Shows the state of the MQTT connection, Windows-1252 text such as
    // "Connected to broker:1883" or "Not connected: connection refused".
    void ShowMqttState(const std::string& text);
    // Shows the address books' state (Windows-1252), such as a problem with
    // the vCard file or the CardDAV server.
    void ShowContactsState(const std::string& text);
    // Shows the line server's state (Windows-1252): the port it listens on,
    // or why it does not.
    void ShowServerState(const std::string& text);

    // The block and allow lists of `folder` (with a trailing '/'), read
    // now and again whenever the Blocking page is chosen; rules written with
    // a country code are read for the window's country, also after the
    // user changes it.
    void ShowLists(const std::string& folder);

    // Shows the page that holds `field`.
    void ShowPageOf(QWidget* field);

    const IntegrationSettings& Settings() const { return settings_; }

    QListWidget* PageList = nullptr;
    QStackedWidget* Pages = nullptr;

    QCheckBox* NotifyBox = nullptr;
    QCheckBox* NetworkNameBox = nullptr;
    QCheckBox* FetchAtStartBox = nullptr;
    QCheckBox* MqttBox = nullptr;
    QLineEdit* HostEdit = nullptr;
    QLineEdit* PortEdit = nullptr;
    QLineEdit* TopicPrefixEdit = nullptr;
    QLineEdit* UsernameEdit = nullptr;
    QLineEdit* PasswordEdit = nullptr;  // shown as bullets only
    QCheckBox* DiscoveryBox = nullptr;
    QCheckBox* CommandsBox = nullptr;  // remote commands over MQTT
    QLabel* MqttState = nullptr;
    QLineEdit* CountryEdit = nullptr;
    QLabel* CountryHint = nullptr;  // why the typed country cannot be used
    QLineEdit* VCardFileEdit = nullptr;
    QPushButton* BrowseButton = nullptr;
    QLineEdit* CardDavUrlEdit = nullptr;
    QLineEdit* CardDavUserEdit = nullptr;
    QLineEdit* CardDavPasswordEdit = nullptr;  // shown as bullets only
    QLineEdit* CardDavMinutesEdit = nullptr;
    QLabel* ContactsState = nullptr;
    QCheckBox* ServerBox = nullptr;
    QLineEdit* ServerPortEdit = nullptr;
    QLineEdit* LineIdEdit = nullptr;
    QLineEdit* LogCallsEdit = nullptr;  // how many calls a client is sent at connect
    QLineEdit* AllowFromEdit = nullptr;
    QLabel* ServerState = nullptr;
    QCheckBox* BlockingBox = nullptr;
    QCheckBox* WithheldBox = nullptr;
    QCheckBox* UnavailableBox = nullptr;
    RuleListEditor* BlockList = nullptr;
    RuleListEditor* AllowList = nullptr;
    QLabel* TextHint = nullptr;      // names a typed character the file cannot hold
    QLabel* PrefixHint = nullptr;    // why the typed topic prefix cannot be used
    QLabel* FileProblems = nullptr;  // the values of integrations.ini that cannot be used
    QPushButton* CloseButton = nullptr;

    void done(int result) override;

private:
    void AddPage(const char* name, QWidget* page, QBoxLayout* pageLayout);
    void AddBlockingPage();
    void EnableBlockingFields();
    void ReloadLists();
    QCheckBox* AddBox(const char* text, bool IntegrationSettings::*field, IntegrationKey key);
    QLineEdit* AddText(std::string IntegrationSettings::*field, IntegrationKey key);
    QLineEdit* AddNumber(std::int32_t IntegrationSettings::*field, IntegrationKey key, int lowest, int highest);
    QLabel* NumberLabel(const char* text, QLineEdit* edit);
    QHBoxLayout* NumberLine(QLineEdit* edit, const char* note);
    void ApplyNumber(QLineEdit* edit, std::int32_t IntegrationSettings::*field, IntegrationKey key);
    // Takes what the text fields hold now, each that differs from the
    // settings and can be used; a topic prefix the broker cannot use stays
    // in its field, unused, with the reason under it.
    void ApplyTexts();
    void ApplyText(QLineEdit* edit, std::string IntegrationSettings::*field, IntegrationKey key);
    void ApplyPort();
    void ApplyMinutes();
    void ApplyCountry();
    void ShowCountryProblem();
    void BrowseForVCardFile();
    void ShowPrefixProblem();
    void Changed(IntegrationKey key);
    void EnableMqttFields();

    IntegrationSettings settings_;
    std::string listFolder_;  // empty until ShowLists
    // The number fields made by AddNumber.
    struct NumberField {
        QLineEdit* edit;
        std::int32_t IntegrationSettings::*field;
        IntegrationKey key;
    };
    std::vector<NumberField> numbers_;
};
