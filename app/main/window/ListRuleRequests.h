#pragma once
// What "Block this Number…" and "Allow this Number…" do in the running
// program: the dialog asks for the label (and, for a number the phone book
// or an address book names, says that the book wins), then the rule goes
// into the program folder's list, which is created only then. The call
// blocking reads the changed file on its own.
#include <QWidget>

#include "app/windows/ListRuleActions.h"

class ProgramData;

// The dialog opens over the window the user is in, or over `fallback`.
ListRuleRequest MakeListRuleRequest(QWidget* fallback, ProgramData& data);
