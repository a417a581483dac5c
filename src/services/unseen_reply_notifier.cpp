/*
 * Announces unseen chat replies through local notifications, at most one per interval. notify
 * shows a reply at once unless the last one was shown within the interval. In that case the newest
 * reply and its predicate replace any held ones, and a single-shot timer calls showWaiting once
 * the interval is over. Every notification uses the same id and a payload of payloadPrefix plus
 * the message id. tapped strips that prefix and hands the id to the attached chat's reveal, or
 * else to openChat.
 */
#include "services/unseen_reply_notifier.h"

#include "base/logging.h"
#include "platform/notifications.h"
#include "platform/preference_store.h"

#include <QDateTime>

UnseenReplyNotifier::UnseenReplyNotifier(LocalNotifications* notifications, PreferenceStore* preferences,
                                         int minIntervalMs, QObject* parent)
    : QObject(parent)
    , m_notifications(notifications)
    , m_preferences(preferences)
{
    m_throttle.setSingleShot(true);
    m_throttle.setInterval(minIntervalMs);
    connect(&m_throttle, &QTimer::timeout, this, &UnseenReplyNotifier::showWaiting);
    // Taps on payloads with this prefix reach tapped; the destructor unregisters the route.
    this->notifications().setTapRoute(payloadPrefix, [this](const QString& payload) { tapped(payload); });
}

UnseenReplyNotifier::~UnseenReplyNotifier()
{
    // The notifications may outlive us; their taps must not reach a dead notifier.
    notifications().setTapRoute(payloadPrefix, {});
}

UnseenReplyNotifier& UnseenReplyNotifier::instance()
{
    // Lives for the whole process, like the notifications it shows.
    static auto* notifier = new UnseenReplyNotifier();
    return *notifier;
}

LocalNotifications& UnseenReplyNotifier::notifications() const
{
    return m_notifications ? *m_notifications : LocalNotifications::shared();
}

PreferenceStore& UnseenReplyNotifier::preferences() const
{
    return m_preferences ? *m_preferences : PreferenceStore::shared();
}

QString UnseenReplyNotifier::preview(const QString& text)
{
    const QString trimmed = text.trimmed();
    // With no newline, indexOf returns -1 and left(-1) keeps the whole string; "  Hi\nthere" gives
    // "Hi".
    QString line = trimmed.left(trimmed.indexOf(QLatin1Char('\n'))).trimmed();
    if (line.size() <= previewChars)
        return line;
    // 79 characters plus the ellipsis make 80. A high surrogate left at the end is dropped so a
    // pair is not split, leaving 78 plus the ellipsis.
    line.truncate(previewChars - 1);
    if (line.back().isHighSurrogate())
        line.chop(1);
    return line + QChar(0x2026);
}

bool UnseenReplyNotifier::showsText(const PreferenceStore& preferences)
{
    const QVariant stored = preferences.value(previewKey);
    return !stored.isValid() || stored.toBool();
}

void UnseenReplyNotifier::setShowsText(PreferenceStore& preferences, bool show)
{
    preferences.setValue(previewKey, show);
}

bool UnseenReplyNotifier::showsText() const
{
    return showsText(preferences());
}

void UnseenReplyNotifier::setShowsText(bool show)
{
    setShowsText(preferences(), show);
}

void UnseenReplyNotifier::notify(const ChatMessage& reply, std::function<bool()> stillUnseen)
{
    // m_sinceShown is invalid until the first show, so the first reply always appears at once.
    if (m_sinceShown.isValid() && m_sinceShown.elapsed() < m_throttle.interval()) {
        m_waiting = reply;
        m_waitingUnseen = std::move(stillUnseen);
        // The timer runs for the rest of the interval: 1000 ms with 300 elapsed gives 700. A timer
        // already running is not restarted.
        if (!m_throttle.isActive())
            m_throttle.start(int(m_throttle.interval() - m_sinceShown.elapsed()));
        return;
    }
    show(reply);
}

void UnseenReplyNotifier::showWaiting()
{
    const std::optional<ChatMessage> reply = std::exchange(m_waiting, std::nullopt);
    const std::function<bool()> unseen = std::exchange(m_waitingUnseen, {});
    // Without a predicate the held reply is shown unconditionally.
    if (reply && (!unseen || unseen()))
        show(*reply);
}

void UnseenReplyNotifier::show(const ChatMessage& reply)
{
    m_sinceShown.start();
    QString body = showsText() ? preview(reply.text) : QString();
    // This is empty when the text is turned off or the reply is blank.
    if (body.isEmpty())
        //% "New reply"
        body = qtTrId("chatNotificationNewReply");
    qCInfo(lcChat).noquote()
        << QStringLiteral("[chat] notifying an unseen reply sender=%1").arg(reply.sender);
    notifications().schedule(notificationId, qtTrId("aiAssistantTitle"), body, payloadPrefix + reply.id,
                             QDateTime::currentDateTime());
}

void UnseenReplyNotifier::attachChat(QObject* owner, Reveal reveal)
{
    m_chat = owner;
    m_reveal = std::move(reveal);
}

void UnseenReplyNotifier::detachChat(QObject* owner)
{
    // An older screen's detach does not undo a newer screen's attach.
    if (m_chat != owner)
        return;
    m_chat.clear();
    m_reveal = {};
}

void UnseenReplyNotifier::setTapActions(std::function<void()> bringForward, Reveal openChat)
{
    m_bringForward = std::move(bringForward);
    m_openChat = std::move(openChat);
}

void UnseenReplyNotifier::tapped(const QString& payload)
{
    if (!payload.startsWith(payloadPrefix))
        return;
    const QString messageId = payload.mid(payloadPrefix.size());
    qCInfo(lcChat).noquote() << "[chat] reply notification tapped";
    if (m_bringForward)
        m_bringForward();
    // m_chat reads null once its owner is destroyed, so taps then go to openChat.
    if (m_chat && m_reveal)
        m_reveal(messageId);
    else if (m_openChat)
        m_openChat(messageId);
}
