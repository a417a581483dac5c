#pragma once

#include <functional>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

// Taps that act only while their page is the top entry of the root stack. A page's items sit under
// the stack entry that PageStack.qml creates for it (objectName "navEntry", property "entryId").
class TapGuard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using Callback = std::function<void()>;

    explicit TapGuard(QObject* parent = nullptr)
        : QObject(parent)
    {}

    // True when the entry holding `item` is the top of the stack, and when `item` is in no entry.
    Q_INVOKABLE static bool isTopRoute(QQuickItem* item);
    // The stack entry id holding `item`, 0 when none.
    Q_INVOKABLE static int entryIdOf(QQuickItem* item);

    // None for none (so a control built with it shows as disabled); otherwise a callback that runs
    // `callback` only while `item`'s page is the top route.
    static Callback guarded(QQuickItem* item, Callback callback);
};
