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
    // Height of the controls along the top page's bottom edge: the notice shows above them, so that
    // it never takes a tap meant for them (a chat's send button).
    Q_PROPERTY(qreal clearance READ clearance WRITE setClearance NOTIFY clearanceChanged)

public:
    static constexpr int defaultDurationMs = 4000;

    static Notices* instance();
    static Notices* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE void show(const QString& text, int durationMs = defaultDurationMs);
    Q_INVOKABLE void dismiss();
    QString text() const { return m_text; }
    qreal clearance() const { return m_clearance; }
    void setClearance(qreal clearance);

Q_SIGNALS:
    void textChanged();
    void clearanceChanged();

private:
    explicit Notices(QObject* parent);
    QString m_text;
    qreal m_clearance = 0;
    QTimer m_timer;
};
