#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

// Keeps keyboard focus inside a sheet or dialog while it is open: a held scope takes the window's Tab
// and Shift+Tab, which move through its controls and wrap around within it instead of wandering to the
// page under the backdrop. The scope held last wins; a scope that goes away releases itself.
class FocusTrap : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit FocusTrap(QObject* parent = nullptr);
    ~FocusTrap() override;

    static FocusTrap* instance();
    static FocusTrap* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE void hold(QQuickItem* scope);
    Q_INVOKABLE void release(QQuickItem* scope);

    // Moves the focus to the next (or previous) item of the window's focus chain that lies inside
    // `scope`; false when `scope` holds none.
    Q_INVOKABLE static bool move(QQuickItem* scope, bool forward);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QPointer<QQuickItem>> m_scopes;
};
