#pragma once
#include <QDialog>
#include <functional>
#include <string>

#include "app/integrations/IntegrationSettings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The Integrations window: the settings of integrations.ini, each written to
// the file when the user has made it: a box at its click, a text field when
// the user leaves it, presses Enter or closes the window (not at each key
// stroke, so that a half-typed host or topic prefix never reaches the
// broker). There is no OK or Cancel; Close (also Enter and Escape) closes.
// Each showing starts from the file as it is then, names the values of the
// file that cannot be used, and writes nothing. The MQTT fields are greyed
// out while MQTT is off.
class TIntegrations : public QDialog {
    Q_OBJECT
public:
    explicit TIntegrations(IntegrationsFile& file, QWidget* parent = nullptr);
    // The fields let go of the window first: the dialog's own destructor
    // hides it, and the field losing the focus then must not call back
    // into a window that is half gone.
    ~TIntegrations() override;

    // Called after each change, with every setting as it now is. Runs also
    // when the file could not be written (that is reported in a box first):
    // the change holds for the run.
    std::function<void(const IntegrationSettings&)> changed;

    // Shows the state of the MQTT connection, Windows-1252 text such as
    // "Connected to broker:1883" or "Not connected: connection refused".
    void ShowMqttState(const std::string& text);

    const IntegrationSettings& Settings() const { return settings_; }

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
    QLabel* MqttState = nullptr;
    QLabel* TextHint = nullptr;      // names a typed character the file cannot hold
    QLabel* PrefixHint = nullptr;    // why the typed topic prefix cannot be used
    QLabel* FileProblems = nullptr;  // the values of integrations.ini that cannot be used
    QPushButton* CloseButton = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCheckBox* AddBox(const char* text, bool IntegrationSettings::*field, IntegrationKey key);
    QLineEdit* AddText(std::string IntegrationSettings::*field, IntegrationKey key);
    // Sets every control from the file without writing anything back.
    void Load();
    // Takes what the text fields hold now, each that differs from the
    // settings and can be used; a topic prefix the broker cannot use stays
    // in its field, unused, with the reason under it.
    void ApplyTexts();
    void ApplyText(QLineEdit* edit, std::string IntegrationSettings::*field, IntegrationKey key);
    void ApplyPort();
    void ShowPrefixProblem();
    void Changed(IntegrationKey key);
    void EnableMqttFields();

    IntegrationsFile& file_;
    IntegrationSettings settings_;
};
