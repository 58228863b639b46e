#pragma once
#include <QDialog>

#include "app/main/settings/Settings.h"

class QCheckBox;
class QLineEdit;

// The General setup window: seven controls that mirror seven fields of the
// settings. Every change goes to the settings at once; there is no OK or
// Cancel. Each showing starts from the settings as they are then.
class TGeneral : public QDialog {
    Q_OBJECT
public:
    TGeneral(TSettings& settings, QWidget* parent = nullptr);

    QCheckBox* CheckBox1 = nullptr;  // AllowCloseX
    QCheckBox* CheckBox2 = nullptr;  // Popup
    QCheckBox* CheckBox3 = nullptr;  // SwitchPar
    QCheckBox* CheckBox4 = nullptr;  // Prefix
    QLineEdit* Edit1 = nullptr;      // PrefixNumber
    QCheckBox* CheckBox5 = nullptr;  // PrefixBracket
    QCheckBox* CheckBox6 = nullptr;  // MuteSound

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCheckBox* AddBox(const char* text, bool TSettings::*field);

    TSettings& settings_;
};
