#pragma once

#include <functional>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QTimer>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

class ChatRepository;

// What the search needs from the chat screen: its open store, its conversation, and a way to show a
// found message (loading older history up to it when needed) or take the mark away.
struct ChatSearchHost {
    std::function<ChatRepository*()> repository; // null while no store is open
    std::function<QString()> channel;
    std::function<void(qint64 key)> reveal;
    std::function<void()> clearMark;
};

// The chat screen's search bar: finds the stored messages of the conversation that contain the typed
// words (the whole history, not only what is loaded) and steps through them, newest first: next goes
// to the older hit, previous back to the newer one. Typing searches after a short pause; Enter
// searches at once when the text changed.
class ChatSearchController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the chat page's controller")
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    Q_PROPERTY(QString text READ text NOTIFY resultsChanged)
    Q_PROPERTY(int count READ count NOTIFY resultsChanged)
    // 1 for the newest hit; 0 while none is shown.
    Q_PROPERTY(int position READ position NOTIFY resultsChanged)
    // What the bar says about the results ("3 of 17", "No messages found", ...); empty before a search.
    Q_PROPERTY(QString status READ status NOTIFY resultsChanged)

public:
    static constexpr int typingPauseMs = 250;

    explicit ChatSearchController(ChatSearchHost host, QObject* parent = nullptr);

    bool active() const { return m_active; }
    QString text() const { return m_text; }
    int count() const { return int(m_keys.size()); }
    int position() const { return m_index + 1; }
    QString status() const;
    const QList<qint64>& keys() const { return m_keys; }

    Q_INVOKABLE void open();
    // Closes the bar, forgets the results and takes the mark away.
    Q_INVOKABLE void close();
    // The field's text changed: searched after typingPauseMs.
    Q_INVOKABLE void setText(const QString& text);
    // Enter: searches now when the text changed since the last search, else goes to the next hit.
    Q_INVOKABLE void submit();
    // The older hit (Enter, the up arrow).
    Q_INVOKABLE void next();
    // The newer hit (Shift+Enter, the down arrow).
    Q_INVOKABLE void previous();

    // Runs the search for the current text now.
    QCoro::Task<> search();

Q_SIGNALS:
    void activeChanged();
    void resultsChanged();

private:
    void show(int index);

    ChatSearchHost m_host;
    QTimer m_typing;
    bool m_active = false;
    bool m_unavailable = false;
    QString m_text;
    QString m_searched; // the text the results belong to
    QList<qint64> m_keys;
    int m_index = -1;
    int m_generation = 0;
};
