/*
 * Finds the stack entry an item belongs to by walking up its parent items, and wraps callbacks so
 * they run only while that entry is the top of the stack.
 */
#include "navigation/tap_guard.h"

#include "navigation/navigator.h"

int TapGuard::entryIdOf(QQuickItem* item)
{
    // The nearest ancestor named "navEntry" wins, the item itself included.
    for (QQuickItem* it = item; it; it = it->parentItem()) {
        if (it->objectName() == QLatin1String("navEntry"))
            return it->property("entryId").toInt();
    }
    return 0;
}

bool TapGuard::isTopRoute(QQuickItem* item)
{
    const int id = entryIdOf(item);
    return id == 0 || Navigator::instance()->isTop(id);
}

TapGuard::Callback TapGuard::guarded(QQuickItem* item, Callback callback)
{
    if (!callback)
        return {};
    // The QPointer makes the callback do nothing once the item has been destroyed.
    return [context = QPointer<QQuickItem>(item), callback = std::move(callback)] {
        if (context && isTopRoute(context.data()))
            callback();
    };
}
