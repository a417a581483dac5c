#pragma once

#include "models/chat_message.h"

#include <functional>
#include <optional>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class LocalNotifications;
class PreferenceStore;

// A reply of the agent that arrives while the user does not see the chat (window hidden, minimised,
// in the background, or another screen on top) is announced by a desktop notification with the start
// of the reply, or only "New reply" when the user turned the text off. Tapping it opens the chat at
// that reply. Newer replies replace the notification rather than pile up, and a flood of replies
// shows at most one notification a second (the newest reply, if still unseen then).
class UnseenReplyNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr int notificationId = 950;
    static inline const QString payloadPrefix = QStringLiteral("chat_reply:");
    // Global preference (the screen is the device's, whoever is signed in): whether notifications
    // show the reply's text. Absent means yes.
    static inline const QString previewKey = QStringLiteral("chat_notification_preview");
    static constexpr qsizetype previewChars = 80;
    static constexpr int defaultMinIntervalMs = 1000;

    using Reveal = std::function<void(const QString& messageId)>;

    // `notifications` and `preferences` default to the process's own; neither is owned.
    explicit UnseenReplyNotifier(LocalNotifications* notifications = nullptr,
                                 PreferenceStore* preferences = nullptr,
                                 int minIntervalMs = defaultMinIntervalMs, QObject* parent = nullptr);
    ~UnseenReplyNotifier() override;

    static UnseenReplyNotifier& instance();

    // Shows the notification for `reply`, which the user has not seen. Within a second of the last
    // one it is shown when the second is over, if `stillUnseen` then says so.
    void notify(const ChatMessage& reply, std::function<bool()> stillUnseen = {});
    // The notification's text: the reply's first line, at most previewChars characters.
    static QString preview(const QString& text);

    bool showsText() const;
    void setShowsText(bool show);
    static bool showsText(const PreferenceStore& preferences);
    static void setShowsText(PreferenceStore& preferences, bool show);

    // A reply waits for the end of the pause between two notifications.
    bool isHolding() const { return m_waiting.has_value(); }

    // The chat screen that is open takes taps itself (it scrolls to the reply); without one,
    // `openChat` opens the chat. `bringForward` shows the window first.
    void attachChat(QObject* owner, Reveal reveal);
    void detachChat(QObject* owner);
    void setTapActions(std::function<void()> bringForward, Reveal openChat);

    // What tapping a notification with `payload` does.
    void tapped(const QString& payload);

private:
    void show(const ChatMessage& reply);
    void showWaiting();
    LocalNotifications& notifications() const;
    PreferenceStore& preferences() const;

    LocalNotifications* m_notifications;
    PreferenceStore* m_preferences;
    QPointer<QObject> m_chat;
    Reveal m_reveal;
    std::function<void()> m_bringForward;
    Reveal m_openChat;
    QElapsedTimer m_sinceShown;
    QTimer m_throttle;
    std::optional<ChatMessage> m_waiting;
    std::function<bool()> m_waitingUnseen;
};
