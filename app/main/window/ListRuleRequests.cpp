/*
 * Builds the callback behind the block and allow actions: it notes whether a number the books name
 * is being blocked, asks for a label, and only then adds the rule.
 */
#include "app/main/window/ListRuleRequests.h"

#include <QApplication>

#include "app/blocking/BookNamesNumber.h"
#include "app/blocking/NationalFormForLists.h"
#include "app/main/startup/NamingSettings.h"
#include "app/main/startup/ProgramData.h"
#include "app/windows/ListRuleDialog.h"

ListRuleRequest MakeListRuleRequest(QWidget* fallback, ProgramData& data) {
    return [fallback, &data](ListKind kind, const std::string& number) {
        // Made at each request, so a country changed in integrations.ini counts from the next one.
        const NumberForms forms(NumbersOf(data.Integrations()).country);
        // A call the books name always rings; only a block needs saying so.
        const bool named = kind == ListKind::Block && (BookNamesNumber(data.PhoneBook().Table(), number, forms) ||
                                                       data.Names().Incoming(number).has_value());
        QWidget* parent = QApplication::activeWindow() != nullptr ? QApplication::activeWindow() : fallback;
        const std::optional<std::string> label = AskListRuleLabel(parent, kind, number, named);
        // Without a label the list is left as it is.
        if (!label) return;
        AddNumberToList(data.ProgramFolder(), kind, number, *label, NationalFormForLists(forms));
    };
}
