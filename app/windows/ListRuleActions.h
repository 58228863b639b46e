#pragma once
// "Block this Number…" and "Allow this Number…" on a row of a list (the live
// grid, the call log, the phone book). The window hands the row's number to
// whoever keeps the lists (a ListRuleRequest), which asks for a label and
// adds the rule; the items are offered only once there is one, and enabled
// only for a row whose number can be a rule (not a withheld or unavailable
// call).
#include <functional>
#include <string>
#include <string_view>

#include "app/blocking/ListRequests.h"

class QAction;
class QWidget;

using ListRuleRequest = std::function<void(ListKind kind, const std::string& number)>;

namespace ui {

struct ListRuleActions {
    QAction* block = nullptr;  // named "BlockAction"
    QAction* allow = nullptr;  // named "AllowAction"

    // Shown when `offered`, enabled for a row with `number`.
    void Update(bool offered, std::string_view number) const;
    // Connects both to `*request` (a member of the window `parent`, which
    // may be set later) with the number `currentNumber` gives at the time,
    // guarded: what it throws is shown in a box over `parent`.
    void Connect(QWidget* parent, std::function<std::string()> currentNumber, const ListRuleRequest* request) const;
};

// Adds both items to `parent`'s actions; a grid whose context menu shows
// its actions then offers them.
ListRuleActions AddListRuleActions(QWidget* parent);

}  // namespace ui
