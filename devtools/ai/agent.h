#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

// The agent in the channel: a small IRC client of its own that answers every message it receives.
//
// What it answers (the first word of the user's message decides, case ignored):
//   digest:TEXT   "digest {bytes} {sha256}" of the whole message as it arrived (for framing tests)
//   long          a reply of about 1,500 bytes on several plain lines, each long line at least 400 bytes
//   lines         a reply of several lines, sent as fragments
//   markdown      headings, lists, a code block, a table and links, sent as fragments
//   silent        no answer
//   once          no answer the first time this exact text arrives, an answer the second time
//   delay MS ...  the answer comes MS milliseconds late
//   anything else "You said: {text}" (plain, split or in fragments as its size and lines need)
// Every answer also waits the agent's configured delay. With `digestAll` every message is answered
// with its digest, whatever it says.
class Agent : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString host;
        quint16 port = 0;
        QString nickname = QStringLiteral("openclaw");
        QString channel = QStringLiteral("#openclaw");
        int replyDelayMs = 0;
        bool digestAll = false; // answer every message with its digest
        QString operPassword;   // to become an operator with relaxed flood limits
    };

    explicit Agent(Options options, QObject* parent = nullptr);
    void start();

Q_SIGNALS:
    void joined();
    void failed(const QString& reason);

private:
    void onReadyRead();
    void handleLine(const QString& line);
    void onMessage(const QString& sender, const QString& text);
    QString answerFor(const QString& text, int* extraDelayMs);
    void send(const QString& text);
    void writeLine(const QString& line);
    int payloadBudget() const;

    Options m_options;
    QTcpSocket m_socket;
    QByteArray m_buffer;
    QString m_source; // how the server relays us, from our JOIN echo
    struct Partial {
        qint64 count = 0;
        QMap<qint64, QString> parts;
    };
    QHash<QString, Partial> m_partials;
    QSet<QString> m_seenOnce;
    qint64 m_nextId = 0;
};
