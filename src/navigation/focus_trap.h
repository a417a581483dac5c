#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>

// Keeps keyboard focus inside a sheet or dialog while it is open: Tab and Shift+Tab move through the
// controls of `scope` and wrap around within it, instead of wandering to the page under the backdrop.
class FocusTrap : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit FocusTrap(QObject* parent = nullptr)
        : QObject(parent)
    {}

    // Moves the focus to the next (or previous) item of the window's focus chain that lies inside
    // `scope`; false when `scope` holds none.
    Q_INVOKABLE static bool move(QQuickItem* scope, bool forward);
};
