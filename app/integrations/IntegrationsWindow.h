#pragma once
#include <QDialog>
#include <functional>
#include <string>

#include "app/integrations/IntegrationSettings.h"

class QCheckBox;
class QLabel;
class QLineEdit;

// The Integrations window: the settings of integrations.ini, each written to
// the file at once when the user changes it; there is no OK or Cancel. Each
// showing starts from the file as it is then, and showing the window writes
// nothing. The MQTT fields are greyed out while MQTT is off.
class TIntegrations : public QDialog {
    Q_OBJECT
public:
    explicit TIntegrations(IntegrationsFile& file, QWidget* parent = nullptr);

    // Called after each change, with every setting as it now is. The text
    // fields change with each key stroke. Runs also when the file could not
    // be written (that is reported in a box first): the change holds for the
    // run.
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
    QLabel* TextHint = nullptr;  // names a typed character the file cannot hold

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCheckBox* AddBox(const char* text, bool IntegrationSettings::*field, IntegrationKey key);
    QLineEdit* AddText(std::string IntegrationSettings::*field, IntegrationKey key);
    // Sets every control from the file without writing anything back.
    void Load();
    void Changed(IntegrationKey key);
    void EnableMqttFields();

    IntegrationsFile& file_;
    IntegrationSettings settings_;
};
