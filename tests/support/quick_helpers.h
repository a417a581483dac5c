#pragma once

#include <QString>

class QObject;
class QQuickItem;
class QQuickWindow;

// Finding and pressing the items of a loaded QML scene by objectName.

// The first item named `name` under `root`, searching object children and then visual children;
// only visible items unless `visibleOnly` is false.
QQuickItem* findItem(QObject* root, const QString& name, bool visibleOnly = true);

// Waits up to `timeoutMs` for a visible item named `name` in the window; warns and returns null when
// none appears.
QQuickItem* waitForItem(QQuickWindow* window, const QString& name, int timeoutMs = 5000);

// A left click in the middle of the item.
void click(QQuickWindow* window, QQuickItem* item);
