/*
 * Keeps one notice text with a one-shot timer: show() replaces the text and restarts the timer,
 * and the timeout calls dismiss() to clear it.
 */
#include "navigation/notices.h"

#include <QCoreApplication>
#include <QPointer>

Notices::Notices(QObject* parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Notices::dismiss);
}

Notices* Notices::instance()
{
    // Created once, on first call, as a child of the application object.
    static QPointer<Notices> notices = new Notices(qApp);
    return notices;
}

Notices* Notices::create(QQmlEngine*, QJSEngine*)
{
    // The QML engine must not delete the shared instance when it drops its reference.
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

void Notices::show(const QString& text, int durationMs)
{
    m_text = text;
    m_timer.start(durationMs);
    Q_EMIT textChanged();
}

void Notices::dismiss()
{
    m_timer.stop();
    // Dismissing when nothing shows emits no change.
    if (m_text.isEmpty())
        return;
    m_text.clear();
    Q_EMIT textChanged();
}

void Notices::setClearance(qreal clearance)
{
    // Both sides are shifted by 1 because qFuzzyCompare cannot match a value against zero.
    if (qFuzzyCompare(m_clearance + 1, clearance + 1))
        return;
    m_clearance = clearance;
    Q_EMIT clearanceChanged();
}
