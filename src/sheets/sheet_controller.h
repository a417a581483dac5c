#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

// What the account sheets' controllers share: the sheet is open between open() and close() (its view
// calls them as it appears and goes), a busy flag and one error text. A call that returns after its
// sheet was closed drops its result: check `stillOpen(self)` after every wait.
class SheetController : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    explicit SheetController(QObject* parent = nullptr)
        : QObject(parent)
    {}

    bool busy() const { return m_busy; }
    QString errorText() const { return m_errorText; }
    bool isOpen() const { return m_open; }

    Q_INVOKABLE void open()
    {
        if (m_open)
            return;
        m_open = true;
        opened();
    }
    Q_INVOKABLE void close()
    {
        if (!m_open)
            return;
        m_open = false;
        closed();
    }

    template <typename T> static bool stillOpen(const QPointer<T>& self) { return self && self->isOpen(); }

Q_SIGNALS:
    void busyChanged();
    void errorTextChanged();

protected:
    virtual void opened() {}
    virtual void closed() {}

    void setBusy(bool busy)
    {
        if (m_busy == busy)
            return;
        m_busy = busy;
        Q_EMIT busyChanged();
    }
    void setErrorText(const QString& text)
    {
        if (m_errorText == text)
            return;
        m_errorText = text;
        Q_EMIT errorTextChanged();
    }

private:
    bool m_open = false;
    bool m_busy = false;
    QString m_errorText;
};
