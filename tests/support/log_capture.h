#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects every message logged while it lives (and still passes each on), so a test can look for
// what must never be logged.
class LogCapture {
public:
    LogCapture()
    {
        lines().clear();
        m_previous = previous() = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                lines() << message;
                if (previous())
                    previous()(type, context, message);
            });
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& captured() const { return lines(); }

private:
    static QStringList& lines()
    {
        static QStringList all;
        return all;
    }
    static QtMessageHandler& previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    QtMessageHandler m_previous;
};
