#include "navigation/focus_trap.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace {
bool inside(const QQuickItem* item, const QQuickItem* scope)
{
    for (const QQuickItem* it = item; it; it = it->parentItem())
        if (it == scope)
            return true;
    return false;
}
} // namespace

bool FocusTrap::move(QQuickItem* scope, bool forward)
{
    if (!scope || !scope->window())
        return false;
    QQuickItem* start = scope->window()->activeFocusItem();
    if (!start || !inside(start, scope))
        start = scope;
    // The chain goes round the whole window once at most.
    QQuickItem* next = start->nextItemInFocusChain(forward);
    for (int steps = 0; next && next != start && steps < 10'000; ++steps) {
        if (inside(next, scope) && next != scope) {
            next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        next = next->nextItemInFocusChain(forward);
    }
    return false;
}
