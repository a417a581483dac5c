#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QTimer>

// The transient notice at the bottom of the window. One at a time; a new one replaces the old.
class Notices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    static constexpr int defaultDurationMs = 4000;

    static Notices* instance();
    static Notices* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE void show(const QString& text, int durationMs = defaultDurationMs);
    Q_INVOKABLE void dismiss();
    QString text() const { return m_text; }

Q_SIGNALS:
    void textChanged();

private:
    explicit Notices(QObject* parent);
    QString m_text;
    QTimer m_timer;
};
