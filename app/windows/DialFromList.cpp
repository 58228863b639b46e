/*
 * Adds a Dial item to a grid's context menu. When it is used, the user is asked to confirm the
 * digits the dialler derives from the row's number, and then the dialler is asked to dial. Any
 * refusal text is shown in a box.
 */
#include "app/windows/DialFromList.h"

#include <QAction>
#include <QWidget>

#include "app/dialling/ProgramDialler.h"
#include "app/windows/UserDialogs.h"

namespace ui {

QAction* AddDialAction(QWidget* grid) {
    auto* action = new QAction(QStringLiteral("&Dial\u2026"), grid);
    action->setObjectName(QStringLiteral("DialAction"));
    grid->addAction(action);
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    return action;
}

void DialFromList(QWidget* parent, ProgramDialler& dialler, const std::string& number) {
    const std::string digits = dialler.DigitsOf(number);
    // Without digits there is nothing to confirm: the dialler says why.
    if (!digits.empty() &&
        !AskYesNo(parent, "Dial " + digits + "?\r\rThe unit takes the line and dials; lift the handset to take "
                                              "the call.")) {
        return;
    }
    // Dial returns an optional refusal, and its text is shown only when one is present.
    if (const auto refusal = dialler.Dial(number)) ShowMessage(parent, *refusal);
}

}  // namespace ui
