/*
 * Steers Tab and Shift+Tab inside the most recently held QQuickItem scope. One application-wide
 * event filter catches these keys for the scope's window, and move() walks the window's focus
 * chain to the next item inside that scope. Scopes are kept as QPointers, so a destroyed scope
 * becomes null and is dropped on the next key press.
 */
#include "navigation/focus_trap.h"

#include "base/gui_application.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickWindow>

namespace {
// The item itself counts as inside, so a scope is inside itself.
bool inside(const QQuickItem* item, const QQuickItem* scope)
{
    for (const QQuickItem* it = item; it; it = it->parentItem())
        if (it == scope)
            return true;
    return false;
}
} // namespace

FocusTrap::FocusTrap(QObject* parent)
    : QObject(parent)
{
    // The filter is installed on the application, so it sees key events for every object.
    // eventFilter() narrows them down to the scope's window.
    if (QGuiApplication* app = guiApplication())
        app->installEventFilter(this);
}

FocusTrap::~FocusTrap()
{
    if (QGuiApplication* app = guiApplication())
        app->removeEventFilter(this);
}

FocusTrap* FocusTrap::instance()
{
    static auto* trap = new FocusTrap(qApp);
    return trap;
}

FocusTrap* FocusTrap::create(QQmlEngine*, QJSEngine*)
{
    FocusTrap* trap = instance();
    // The object belongs to the application, so the QML engine is told not to delete it.
    QJSEngine::setObjectOwnership(trap, QJSEngine::CppOwnership);
    return trap;
}

void FocusTrap::hold(QQuickItem* scope)
{
    if (!scope)
        return;
    // Holding a scope again moves it to the end, making it the active one without storing it
    // twice.
    m_scopes.removeAll(scope);
    m_scopes.append(scope);
}

void FocusTrap::release(QQuickItem* scope)
{
    m_scopes.removeAll(scope);
}

bool FocusTrap::move(QQuickItem* scope, bool forward)
{
    if (!scope || !scope->window())
        return false;
    QQuickItem* start = scope->window()->activeFocusItem();
    // When focus is outside the scope, or nothing has focus, the walk starts from the scope
    // itself.
    if (!start || !inside(start, scope))
        start = scope;
    // The chain goes round the whole window once at most.
    QQuickItem* next = start->nextItemInFocusChain(forward);
    // The focus chain is circular. Stepping past the scope's last control comes back round to its
    // first, which produces the wrap. Reaching start again, or a null item, means no control in
    // the scope can take focus.
    for (int steps = 0; next && next != start && steps < 10'000; ++steps) {
        // The scope item itself is skipped, so focus lands on one of its controls.
        if (inside(next, scope) && next != scope) {
            next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        next = next->nextItemInFocusChain(forward);
    }
    return false;
}

bool FocusTrap::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        const bool backtab = key->key() == Qt::Key_Backtab ||
                             (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
        // Scopes destroyed without release() are cleared here before the top one is read.
        m_scopes.removeAll(nullptr);
        if ((tab || backtab) && !m_scopes.isEmpty()) {
            QQuickItem* scope = m_scopes.last();
            // The key is consumed even when move() finds nothing, so focus cannot leave through
            // Tab while a visible scope is held.
            if (scope->isVisible() && scope->window() && watched == scope->window())
                return move(scope, tab) || true;
        }
    }
    return QObject::eventFilter(watched, event);
}
