/*
 * Creates the Block and Allow actions on a widget, shows or enables them for the current row, and
 * connects both to a request callback reached through a pointer. When an item is triggered, the
 * number is read at that moment and passed through ListableNumber. The request runs only when it
 * is set and that number can be a rule.
 */
#include "app/windows/ListRuleActions.h"

#include <QAction>
#include <QWidget>

#include "app/windows/ErrorBoundary.h"

namespace ui {

ListRuleActions AddListRuleActions(QWidget* parent) {
    ListRuleActions actions;
    actions.block = new QAction(QStringLiteral("&Block this Number\u2026"), parent);
    actions.block->setObjectName(QStringLiteral("BlockAction"));
    actions.allow = new QAction(QStringLiteral("A&llow this Number\u2026"), parent);
    actions.allow->setObjectName(QStringLiteral("AllowAction"));
    parent->addAction(actions.block);
    parent->addAction(actions.allow);
    // Starting with offered false hides both items until a window calls Update for a row.
    actions.Update(false, {});
    return actions;
}

void ListRuleActions::Update(bool offered, std::string_view number) const {
    const bool listable = ListableNumber(number).has_value();
    for (QAction* action : {block, allow}) {
        action->setVisible(offered);
        action->setEnabled(offered && listable);
    }
}

void ListRuleActions::Connect(QWidget* parent, std::function<std::string()> currentNumber,
                              const ListRuleRequest* request) const {
    const auto connectOne = [&](QAction* action, ListKind kind) {
        // The slot copies currentNumber, the request pointer and the kind, because the lambda
        // outlives this call and the parameters it would otherwise refer to.
        QObject::connect(action, &QAction::triggered, parent, [parent, currentNumber, request, kind] {
            Guarded(parent, [&] {
                const std::optional<std::string> number = ListableNumber(currentNumber());
                // The number is checked again when the item is triggered, because the row may have
                // changed since Update enabled the item.
                if (*request && number) (*request)(kind, *number);
            });
        });
    };
    connectOne(block, ListKind::Block);
    connectOne(allow, ListKind::Allow);
}

}  // namespace ui
