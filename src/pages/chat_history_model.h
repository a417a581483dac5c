#pragma once

#include "models/chat_message.h"
#include "models/chat_message_group.h"

#include <QAbstractListModel>
#include <QHash>
#include <QQmlEngine>

// The chat's message list as the view shows it: adjacent replies joined into bubbles (ChatBubble:
// each reply a piece of its own, a bubble within its limits), built from the messages in arrival
// order. Rows run newest first, so a bottom-to-top list starts at the newest without being scrolled
// there and older pages simply extend it at its far end; a long conversation is never read whole.
// The `ordinal` role counts the bubbles from the oldest one loaded.
class ChatHistoryModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the chat page's controller")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(bool hasOlder READ hasOlder NOTIFY hasOlderChanged)

public:
    enum Roles {
        IdRole = Qt::UserRole + 1,
        SenderRole,
        TextRole,
        IsMeRole,
        TimeLabelRole,
        OrdinalRole,
        PiecesRole,
        MarkedRole // the bubble holds the message a search or a notification points at
    };

    explicit ChatHistoryModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A received or sent message at the end.
    void append(const ChatMessage& message);
    // Messages at the end in one go: each bubble they touch is told once.
    void append(const QList<ChatMessage>& messages);
    // Earlier messages (oldest first) before everything shown.
    void prepend(const QList<ChatMessage>& older, bool hasOlder);
    void clear();

    // Marks the bubble that holds `message` (the newest stored message with its id, sender and time)
    // and returns its row; -1, and no mark, when it is not loaded.
    int mark(const ChatMessage& message);
    // The same for the newest loaded message with this id.
    int markId(const QString& messageId);
    void clearMark();
    // The marked bubble's row, -1 when none is marked.
    int markedRow() const { return m_markedBubble < 0 ? -1 : rowOf(m_markedBubble); }

    bool hasOlder() const { return m_hasOlder; }
    // Messages as they arrived (history first), and the bubbles built from them (oldest first).
    const QList<ChatMessage>& messages() const { return m_messages; }
    const QList<ChatBubble>& bubbles() const { return m_bubbles; }

Q_SIGNALS:
    void countChanged();
    void hasOlderChanged();

private:
    void setHasOlder(bool value);
    int markIndex(qsizetype messageIndex);
    void updateMarkedBubble();
    int rowOf(qsizetype bubble) const { return int(m_bubbles.size() - 1 - bubble); }

    QList<ChatMessage> m_messages;
    QList<ChatBubble> m_bubbles;
    bool m_hasOlder = false;
    qsizetype m_markedMessage = -1; // index in m_messages
    qsizetype m_markedBubble = -1;  // index in m_bubbles
};
