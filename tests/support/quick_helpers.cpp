/*
 * Finds items in a QML scene by objectName, waits for one to appear, and clicks it. waitForItem()
 * polls findItem() from the window's content item until an item appears or the time runs out.
 * click() sends the mouse press to the item's centre in window coordinates.
 */
#include "support/quick_helpers.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

QQuickItem* findItem(QObject* root, const QString& name, bool visibleOnly)
{
    if (!root)
        return nullptr;
    // The root is tested before its children, so the search is depth-first and returns the first
    // match in that order.
    if (auto* item = qobject_cast<QQuickItem*>(root);
        item && item->objectName() == name && (!visibleOnly || item->isVisible()))
        return item;
    // Object children come before visual children. An item that is both gets visited twice, which
    // is harmless.
    for (QObject* child : root->children())
        if (auto* found = findItem(child, name, visibleOnly))
            return found;
    if (auto* item = qobject_cast<QQuickItem*>(root))
        for (QQuickItem* child : item->childItems())
            if (auto* found = findItem(child, name, visibleOnly))
                return found;
    return nullptr;
}

QQuickItem* waitForItem(QQuickWindow* window, const QString& name, int timeoutMs)
{
    QQuickItem* item = nullptr;
    (void)QTest::qWaitFor([&] { return (item = findItem(window->contentItem(), name)) != nullptr; },
                          timeoutMs);
    if (!item)
        qWarning("no visible item named %s", qPrintable(name));
    return item;
}

void click(QQuickWindow* window, QQuickItem* item)
{
    // Scene coordinates of the content item are the window coordinates that QTest::mouseClick
    // expects.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}
