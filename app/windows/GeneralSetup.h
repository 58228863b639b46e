#pragma once
#include <QDialog>
#include <functional>

#include "app/windows/GeneralChoices.h"

class QCheckBox;
class QLineEdit;

// The General setup window: seven controls, one for each of the seven
// options. It keeps nothing between showings: its owner sets the options
// before each showing, and every change is handed back at once; there is no
// OK or Cancel.
class TGeneral : public QDialog {
    Q_OBJECT
public:
    explicit TGeneral(QWidget* parent = nullptr);

    // Sets the controls from `choices`, without handing anything back.
    void SetChoices(const GeneralChoices& choices);
    const GeneralChoices& Choices() const { return choices_; }

    // Called at each change of a control, with every option as it now is.
    std::function<void(const GeneralChoices&)> changed;

    QCheckBox* CheckBox1 = nullptr;  // AllowCloseX
    QCheckBox* CheckBox2 = nullptr;  // Popup
    QCheckBox* CheckBox3 = nullptr;  // SwitchPar
    QCheckBox* CheckBox4 = nullptr;  // Prefix
    QLineEdit* Edit1 = nullptr;      // PrefixNumber
    QCheckBox* CheckBox5 = nullptr;  // PrefixBracket
    QCheckBox* CheckBox6 = nullptr;  // MuteSound

private:
    QCheckBox* AddBox(const char* text, bool GeneralChoices::*field);
    void Changed();

    GeneralChoices choices_;
};
