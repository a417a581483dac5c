/*
 * Drives the chat screen from opening to closing. startFlow opens the history store, restores the
 * draft and hands over to connectFlow, which fetches the IRC settings, loads the first history
 * page when asked, then creates, connects and subscribes to a service. Received replies queue in
 * m_incoming, and flushIncoming drains them in bounded batches into the history model, the
 * unseen-reply notifier and the store. Sends go through send and sendFlow, where a generation
 * counter and a single-shot timer resend a prompt once before the wait ends. Each coroutine
 * re-checks a QPointer and m_closing after its waits, and closeConnection sets m_closing once and
 * hands the service and store to detached tasks.
 */
#include "pages/chat_page.h"

#include "base/async.h"
#include "base/build_settings.h"
#include "base/clock.h"
#include "base/frame_stamps.h"
#include "base/logging.h"
#include "navigation/navigator.h"
#include "navigation/notices.h"
#include "pages/chat_draft_keeper.h"
#include "pages/chat_history_model.h"
#include "pages/chat_search_controller.h"
#include "platform/file_chooser.h"
#include "platform/url_opener.h"
#include "services/ai_status_exception.h"
#include "services/app_state.h"
#include "services/chat_draft_store.h"
#include "services/chat_repository.h"
#include "services/conversation_exporter.h"
#include "services/irc_service.h"
#include "services/unseen_reply_notifier.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

namespace {
// Gives log lines a fixed word for a flag.
QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

// Fills only the three factories, the response timeout and the account source; clock, urlOpener,
// notifier and fileChooser stay null, and the constructor, notifier(), openLink and runExport each
// fall back to a default when they are.
ChatPageDependencies ChatPageDependencies::standard()
{
    ChatPageDependencies d;
    // Each fetch builds its own IrcConfigService inside the coroutine frame, so the service lives
    // until its awaited fetch finishes.
    d.fetchConfig = [](QString token) -> QCoro::Task<IrcConfig> {
        IrcConfigService service;
        co_return co_await service.fetchConfig(std::move(token));
    };
    d.createService = [](QString host, int port, QString nickname, QString channel) {
        return IrcService::create(std::move(host), port, std::move(nickname), std::move(channel));
    };
    d.createRepository = [] { return std::make_unique<ChatRepository>(); };
    // The build's value replaces the struct's default of 90 000 ms.
    d.responseTimeoutMs = BuildSettings::current().chatResponseTimeoutMs;
    d.account = &ChatDraftStore::currentAccount;
    return d;
}

ChatPageController::ChatPageController(QObject* parent)
    : ChatPageController(ChatPageDependencies::standard(), parent)
{}

ChatPageController::ChatPageController(ChatPageDependencies dependencies, QObject* parent)
    : PageController(parent)
    , m_history(new ChatHistoryModel(this))
{
    // Callers may leave the clock null; every later use of m_deps->clock relies on this default.
    if (!dependencies.clock)
        dependencies.clock = &Clock::system();
    // Frozen behind a shared pointer to const, so detached flows can hold their own reference to
    // the dependencies after the controller is gone.
    m_deps = std::make_shared<const ChatPageDependencies>(std::move(dependencies));
    // The search reaches the store only through these callbacks, and once closing starts it is
    // handed null instead of a store on its way to being closed.
    m_search = new ChatSearchController(ChatSearchHost{
                                            [this] { return m_closing ? nullptr : m_repository.get(); },
                                            [this] { return m_channel; },
                                            [this](qint64 key) { reveal(key); },
                                            [this] { m_history->clearMark(); },
                                        },
                                        this);
    m_drafts = new ChatDraftKeeper(m_deps->account, m_deps->draftSaveDelayMs, this);
    // While this screen is open, a tapped reply notification is shown here.
    notifier().attachChat(this, [this](const QString& messageId) {
        bringToTop();
        revealMessage(messageId);
    });
    // Single-shot: startResponseTimer arms it after each successful send or resend, and a timeout
    // either resends once or ends the wait.
    m_responseTimer.setSingleShot(true);
    m_responseTimer.setTimerType(Qt::PreciseTimer);
    // The lambda passes m_timerGeneration as it is when the timer fires, which is the generation
    // startResponseTimer recorded; onResponseTimeout ignores it once a newer send has raised
    // m_generation.
    connect(&m_responseTimer, &QTimer::timeout, this, [this] { onResponseTimeout(m_timerGeneration); });
    // Restarted by onMessage for the rest of a batch interval, or by flushIncoming while a backlog
    // remains.
    m_incomingTimer.setSingleShot(true);
    connect(&m_incomingTimer, &QTimer::timeout, this, &ChatPageController::flushIncoming);
    // The screen is removed from the stack: close at once, before the view itself goes.
    connect(Navigator::instance(), &Navigator::entryClosed, this, [this](int id, const QVariant&) {
        // Entry id 0 means the page is not on the navigator's stack, so a closed entry only
        // disposes this page when both ids match and are non-zero.
        if (id == entryId() && entryId() != 0)
            dispose();
    });
}

ChatPageController::~ChatPageController()
{
    // dispose returns early once m_closing is set, so destroying a page that was already closed
    // does nothing more.
    dispose();
}

UnseenReplyNotifier& ChatPageController::notifier() const
{
    return m_deps->notifier ? *m_deps->notifier : UnseenReplyNotifier::instance();
}

void ChatPageController::componentComplete()
{
    // Runs the start-up as a detached task once QML has set properties such as revealMessageId and
    // initialText, which restoreDraft and connectFlow read.
    startDetached(start(), QStringLiteral("[chat] start"));
}

bool ChatPageController::isOpen() const
{
    // A page off the navigator stack (entry 0) counts as open until closing begins; a page on the
    // stack must also still be in it.
    return !m_closing && (entryId() == 0 || Navigator::instance()->contains(entryId()));
}

void ChatPageController::setConnecting(bool value)
{
    // Both signals fire because showTyping is derived from connecting.
    if (m_connecting == value)
        return;
    m_connecting = value;
    Q_EMIT stateChanged();
    Q_EMIT showTypingChanged();
}

void ChatPageController::setConnected(bool value)
{
    assign(m_connected, value, &ChatPageController::stateChanged);
}

void ChatPageController::setAwaiting(bool value)
{
    if (m_awaitingResponse == value)
        return;
    m_awaitingResponse = value;
    Q_EMIT awaitingResponseChanged();
    Q_EMIT showTypingChanged();
}

void ChatPageController::setFailure(const QString& text)
{
    assign(m_failure, text, &ChatPageController::stateChanged);
}

namespace {
// What the user reads when the chat could not be opened; the log has the details.
QString failureText(const std::exception& error)
{
    // The specific types are checked first; any other exception, and IRC errors of kind Other,
    // fall through to the generic text.
    if (dynamic_cast<const AiStatusException*>(&error))
        //% "Your AI server is not ready yet."
        return qtTrId("chatFailureNotReady");
    if (const auto* irc = dynamic_cast<const IrcServiceException*>(&error)) {
        switch (irc->kind) {
        case IrcServiceException::Kind::Certificate:
            //% "Your AI server could not prove who it is, so the chat was not opened."
            return qtTrId("chatFailureCertificate");
        case IrcServiceException::Kind::TimedOut:
            //% "Your AI server did not answer in time."
            return qtTrId("chatFailureTimeout");
        case IrcServiceException::Kind::Unreachable:
            //% "Could not reach your AI server."
            return qtTrId("chatFailureUnreachable");
        case IrcServiceException::Kind::Other:
            break;
        }
    }
    //% "Could not open the chat."
    return qtTrId("chatFailureOther");
}
} // namespace

QCoro::Task<> ChatPageController::start()
{
    // A second call returns an already finished task, so callers can co_await start() whether or
    // not it already ran.
    if (m_started)
        return []() -> QCoro::Task<> { co_return; }();
    m_started = true;
    // The flow gets a guarded pointer and the shared dependencies rather than this, because it
    // outlives waits during which the page may be destroyed.
    return startFlow(this, m_deps);
}

QCoro::Task<> ChatPageController::startFlow(Self self, Deps deps)
{
    qCInfo(lcChat).noquote() << "[chat] init start";
    // The new store stays local until the screen is known to be open, so a failure or a closed
    // screen never leaves a half-ready store in m_repository.
    auto repository = deps->createRepository();
    try {
        co_await repository->init();
    } catch (const std::exception& e) {
        // The store's own log line says why.
        qCWarning(lcChat).noquote() << QStringLiteral("[chat] history store failed: %1").arg(errorText(e));
        // self may be null here, since the page can be destroyed while init is awaited.
        if (self)
            self->setFailure(failureText(e));
        co_return;
    }
    // The screen went while the store opened; nothing else owns the store yet, so it is closed
    // here.
    if (!self || !self->isOpen()) {
        co_await repository->close();
        co_return;
    }
    self->m_repository = std::move(repository);
    qCInfo(lcChat).noquote() << "[chat] repository ready";
    // The draft is restored before any network step, so the input fills without waiting for the
    // connection.
    co_await restoreDraft(self, self->m_drafts, self->m_repository.get());
    if (!self || !self->isOpen())
        co_return;
    // true: the first connection also loads the newest history page.
    co_await connectFlow(self, deps, true);
}

void ChatPageController::retry()
{
    // canRetry needs a failure text and neither connecting, connected nor closing; m_retrying
    // stops a second request from starting a parallel attempt.
    if (canRetry() && !m_retrying)
        startDetached(runRetry(), QStringLiteral("[chat] retry"));
}

QCoro::Task<> ChatPageController::runRetry()
{
    // Checked again because runRetry is public and may be awaited directly without retry().
    if (!canRetry() || m_retrying)
        return []() -> QCoro::Task<> { co_return; }();
    m_retrying = true;
    // Clearing the failure turns canRetry false for the view before the new attempt starts.
    setFailure(QString());
    qCInfo(lcChat).noquote() << "[chat] retry";
    // The failed service goes; a service is used for one connection only.
    for (const auto& subscription : std::as_const(m_subscriptions))
        disconnect(subscription);
    m_subscriptions.clear();
    // The old service is moved out, so m_service is null during the new attempt, and a detached
    // task disposes of it through its own shared pointer.
    if (std::shared_ptr<IrcService> old = std::move(m_service))
        startDetached([](std::shared_ptr<IrcService> s) -> QCoro::Task<> { co_await s->dispose(); }(old),
                      QStringLiteral("[chat] dispose failed connection"));
    // The user sees at once that something is happening.
    setConnecting(true);
    // bool(m_repository) picks the path: with the store open, only the connection is made again
    // and no history is loaded, since the list already holds it; with no store, the whole start-up
    // runs again.
    return [](Self self, Deps deps, bool storeOpen) -> QCoro::Task<> {
        if (storeOpen)
            co_await connectFlow(self, deps, false);
        else
            co_await startFlow(self, deps);
        // The flag is cleared only if the page still exists.
        if (self)
            self->m_retrying = false;
    }(this, m_deps, bool(m_repository));
}

QCoro::Task<> ChatPageController::connectFlow(Self self, Deps deps, bool withHistory)
{
    qCInfo(lcChat).noquote() << "[chat] fetching IRC config";
    // A missing auth token is passed on as an empty string.
    const QString token = AppState::instance().authToken.value_or(QString());
    IrcConfig config;
    try {
        config = co_await deps->fetchConfig(token);
    } catch (const AiStatusException& e) {
        qCWarning(lcChat).noquote() << QStringLiteral("[chat] AI backend not ready: %1").arg(e.status);
        if (self && !self->m_closing) {
            self->setConnecting(false);
            self->setFailure(failureText(e));
        }
        co_return;
    } catch (const std::exception& e) {
        qCWarning(lcChat).noquote() << QStringLiteral("[chat] IRC config fetch failed: %1").arg(errorText(e));
        if (self && !self->m_closing) {
            self->setConnecting(false);
            self->setFailure(failureText(e));
        }
        co_return;
    }
    if (!self || !self->isOpen())
        co_return;

    qCInfo(lcChat).noquote() << QStringLiteral("[chat] IRC config ready host=%1 port=%2 channel=%3 nick=%4")
                                    .arg(config.host)
                                    .arg(config.port)
                                    .arg(config.channel, Log::maskedNickname(config.nickname));
    // The channel and nickname are applied before the history load, so loadHistory and later sends
    // use the fetched channel.
    self->m_channel = config.channel;
    self->m_nickname = config.nickname;
    Q_EMIT self->settingsChanged();

    if (withHistory) {
        ChatRepository::Page page;
        try {
            page = co_await self->m_repository->loadHistory(self->m_channel, deps->historyPageSize);
        } catch (const std::exception& e) {
            qCWarning(lcChat).noquote() << QStringLiteral("[chat] history read failed: %1").arg(errorText(e));
            if (self) {
                self->setConnecting(false);
                self->setFailure(failureText(e));
            }
            co_return;
        }
        if (!self || !self->isOpen())
            co_return;
        qCInfo(lcChat).noquote() << QStringLiteral("[chat] loaded history count=%1 channel=%2")
                                        .arg(page.messages.size())
                                        .arg(self->m_channel);
        // m_oldestKey is the key that loadOlder and runReveal continue from; prepend takes
        // hasOlder from page.hasMore.
        self->m_oldestKey = page.oldestKey;
        self->m_history->prepend(page.messages, page.hasMore);
        Q_EMIT self->scrollToEndRequested();
        FrameStamps::stampNextFrame(nullptr, "chat-history");
        // A reveal asked for before any history existed runs now, and std::exchange empties the id
        // so it runs only once.
        if (!self->m_revealMessageId.isEmpty())
            self->revealMessage(std::exchange(self->m_revealMessageId, {}));
    }
    // On the first start this is where connecting first shows; a retry already set it.
    self->setConnecting(true);

    qCInfo(lcChat).noquote() << "[chat] creating IRC service";
    std::shared_ptr<IrcService> service;
    try {
        service = co_await deps->createService(config.host, config.port, config.nickname, config.channel);
    } catch (const std::exception& e) {
        qCWarning(lcChat).noquote()
            << QStringLiteral("[chat] IRC service create failed: %1").arg(errorText(e));
        if (self && !self->m_closing) {
            self->setConnecting(false);
            self->setFailure(failureText(e));
        }
        co_return;
    }
    // A service created for a screen that has gone was never stored in m_service, so it is
    // disposed here.
    if (!self || !self->isOpen()) {
        co_await service->dispose();
        co_return;
    }
    // Stored before connect is awaited, so a close or a retry during the connect can take it and
    // dispose of it.
    self->m_service = service;

    try {
        co_await service->connect();
    } catch (const std::exception& e) {
        qCWarning(lcChat).noquote() << QStringLiteral("[chat] IRC connect failed: %1")
                                           .arg(Log::withNicknameMasked(errorText(e), config.nickname));
        if (self && !self->m_closing) {
            self->setConnecting(false);
            self->setConnected(false);
            self->setFailure(failureText(e));
        }
        co_return;
    }
    // m_service != service catches a retry or close that took the service during the connect; that
    // code disposes of it, so this flow just stops.
    if (!self || !self->isOpen() || self->m_service != service)
        co_return;

    self->setConnecting(false);
    self->setConnected(true);
    qCInfo(lcChat).noquote() << "[chat] IRC connected";
    // The connections are kept so retry and closeConnection can cut them; self.data() as the
    // context also drops them if the page is destroyed.
    self->m_subscriptions << connect(service.get(), &IrcService::messageReceived, self.data(),
                                     &ChatPageController::onMessage);
    self->m_subscriptions << connect(service.get(), &IrcService::connectedChanged, self.data(),
                                     &ChatPageController::onConnectedChanged);
}

void ChatPageController::onMessage(const ChatMessage& message)
{
    if (!isOpen())
        return;
    qCInfo(lcChat).noquote() << QStringLiteral("[chat] message received sender=%1 channel=%2 isMe=%3")
                                    .arg(message.sender, message.channel, boolText(message.isMe));
    // Every message is queued first, even one shown at once, so it keeps its order behind any
    // backlog.
    m_incoming.append(message);
    // Any received message ends the wait for an answer.
    endResponseWait();
    // A reply on its own shows at once; replies coming faster than the batch interval wait for the
    // end of it and are shown and stored together, so a flood costs one update per interval.
    if (m_incomingTimer.isActive())
        return;
    // With no batch yet, the elapsed time counts as a full interval, so the first reply is shown
    // at once. Example: interval 100 ms, last batch 30 ms ago: the timer is set to 70 ms, and
    // replies arriving meanwhile join the same batch.
    const qint64 since = m_sinceBatch.isValid() ? m_sinceBatch.elapsed() : m_deps->batchIntervalMs;
    if (since >= m_deps->batchIntervalMs)
        flushIncoming();
    else
        m_incomingTimer.start(int(m_deps->batchIntervalMs - since));
}

void ChatPageController::flushIncoming()
{
    // Stopped first, because a direct call from send, export or onMessage must not leave a pending
    // timeout that would flush again.
    m_incomingTimer.stop();
    if (m_incoming.isEmpty() || m_closing)
        return;
    // A batch is bounded too: what is beyond it follows a frame later, so showing and storing a
    // flood never takes one long step.
    const qsizetype taken = std::min<qsizetype>(m_incoming.size(), maxBatch);
    const QList<ChatMessage> batch = m_incoming.mid(0, taken);
    m_incoming.remove(0, taken);
    if (!m_incoming.isEmpty())
        m_incomingTimer.start(backlogIntervalMs);
    // The batch clock restarts here, so onMessage measures the next interval from this step.
    m_sinceBatch.start();
    m_history->append(batch);
    notifyUnseen(batch);
    if (m_repository) {
        // Not waited for: a slow store must not hold up the conversation.
        startDetached(
            [](ChatRepository* repo, QList<ChatMessage> messages, Self guard) -> QCoro::Task<> {
                // The store is compared with the page's current one before saving, since
                // closeConnection may have moved it away by the time this runs.
                if (guard && guard->m_repository.get() == repo)
                    co_await repo->saveMessages(messages);
            }(m_repository.get(), batch, Self(this)),
            QStringLiteral("[chat] save received messages"));
    }
    Q_EMIT scrollToEndRequested();
}

void ChatPageController::onConnectedChanged(bool value)
{
    qCInfo(lcChat).noquote() << QStringLiteral("[chat] IRC connected stream=%1").arg(boolText(value));
    // A connection change reported by the service ends the connecting state either way.
    setConnecting(false);
    setConnected(value);
    // A lost stream ends the wait and sets a failure, which together with connected false makes
    // canRetry true.
    if (!value) {
        endResponseWait();
        //% "The connection to your AI server was lost."
        setFailure(qtTrId("chatFailureLost"));
    }
}

bool ChatPageController::send(const QString& input)
{
    // Surrounding whitespace is dropped; input of only whitespace returns false, and the view
    // keeps it.
    const QString text = input.trimmed();
    if (text.isEmpty() || m_closing || !m_service || !m_connected)
        return false;
    qCInfo(lcChat).noquote() << QStringLiteral("[chat] send message length=%1 channel=%2 connected=%3")
                                    .arg(text.size())
                                    .arg(m_channel, boolText(m_connected));
    const QDateTime now = m_deps->clock->now();
    ChatMessage message;
    // The id is the clock's milliseconds since the epoch with "_me" appended.
    message.id = QStringLiteral("%1_me").arg(now.toMSecsSinceEpoch());
    message.sender = m_nickname;
    message.text = text;
    message.timestamp = now.toLocalTime();
    message.isMe = true;
    message.channel = m_channel;
    // What arrived before stays before, however much waits.
    while (!m_incoming.isEmpty() && !m_closing)
        flushIncoming();
    m_history->append(message);
    // beginResponseWait raises the generation, and sendFlow receives that new value, so it only
    // ends or times its own wait.
    beginResponseWait(text);
    Q_EMIT scrollToEndRequested();
    // The service and store are passed as they are now; sendFlow compares the store with the
    // page's before saving.
    startDetached(sendFlow(this, m_service, m_repository.get(), message, m_generation),
                  QStringLiteral("[chat] send"));
    return true;
}

QCoro::Task<> ChatPageController::sendFlow(Self self, std::shared_ptr<IrcService> service,
                                           ChatRepository* repository, ChatMessage message, int generation)
{
    // Stored first, then sent; the bubble stays whatever happens.
    try {
        if (self && repository && self->m_repository.get() == repository)
            co_await repository->saveMessage(message);
    } catch (const std::exception& e) {
        qCWarning(lcChat).noquote()
            << QStringLiteral("[chat] saving the message failed: %1").arg(errorText(e));
    }
    // If the page went during the save, the message is not sent.
    if (!self || self->m_closing)
        co_return;
    try {
        co_await service->sendMessage(message.text);
    } catch (const std::exception& e) {
        qCWarning(lcChat).noquote() << QStringLiteral("[chat] send failed: %1").arg(errorText(e));
        // A failed send ends the wait only if no newer send has started its own.
        if (self && self->m_generation == generation)
            self->endResponseWait();
        co_return;
    }
    // The timer starts only after a successful send, so the timeout counts from when the prompt
    // left rather than from when it was stored.
    if (self && !self->m_closing && self->m_generation == generation && self->m_awaitingResponse)
        self->startResponseTimer();
}

void ChatPageController::beginResponseWait(const QString& prompt)
{
    // Stopping the timer and raising the generation together turn any earlier send's timer or late
    // resend into a no-op.
    m_responseTimer.stop();
    ++m_generation;
    m_pendingPrompt = prompt;
    // Each new prompt gets one resend of its own.
    m_retried = false;
    setAwaiting(true);
}

void ChatPageController::endResponseWait()
{
    m_responseTimer.stop();
    // With the prompt cleared, a timeout arriving after this finds nothing to resend.
    m_pendingPrompt.reset();
    m_retried = false;
    setAwaiting(false);
}

void ChatPageController::startResponseTimer()
{
    // Records which send the timer belongs to; the timeout lambda passes it back to
    // onResponseTimeout.
    m_timerGeneration = m_generation;
    m_responseTimer.start(m_deps->responseTimeoutMs);
}

void ChatPageController::onResponseTimeout(int generation)
{
    // Stale timeouts from an older generation, and any after the wait ended, are dropped.
    if (m_closing || generation != m_generation || !m_awaitingResponse)
        return;
    // Without a prompt or a live connection there is nothing to resend, so the wait just ends.
    if (!m_pendingPrompt || !m_service || !m_connected) {
        endResponseWait();
        return;
    }
    // A second timeout for the same prompt gives up.
    if (m_retried) {
        qCInfo(lcChat).noquote()
            << QStringLiteral("[chat] response timed out after retry generation=%1").arg(generation);
        endResponseWait();
        return;
    }
    // Set before the resend, so the next timeout for this prompt ends the wait instead of
    // resending again.
    m_retried = true;
    qCInfo(lcChat).noquote()
        << QStringLiteral("[chat] response timed out; retrying generation=%1").arg(generation);
    // The prompt is copied out of m_pendingPrompt, because endResponseWait may reset it while the
    // resend is awaited.
    startDetached(resendFlow(this, m_service, *m_pendingPrompt, generation), QStringLiteral("[chat] resend"));
}

QCoro::Task<> ChatPageController::resendFlow(Self self, std::shared_ptr<IrcService> service, QString prompt,
                                             int generation)
{
    try {
        co_await service->sendMessage(prompt);
    } catch (const std::exception& e) {
        qCWarning(lcChat).noquote() << QStringLiteral("[chat] retry send failed: %1").arg(errorText(e));
        if (self && self->m_generation == generation)
            self->endResponseWait();
        co_return;
    }
    if (self && self->isOpen() && self->m_generation == generation && self->m_awaitingResponse)
        self->startResponseTimer();
}

void ChatPageController::clearHistory()
{
    startDetached(runClearHistory(), QStringLiteral("[chat] clear history"));
}

QCoro::Task<> ChatPageController::runClearHistory()
{
    // With no store, or a page that is closing, nothing is cleared, not even the list.
    if (!m_repository || m_closing)
        return []() -> QCoro::Task<> { co_return; }();
    return clearFlow(this, m_repository.get(), m_channel);
}

QCoro::Task<> ChatPageController::clearFlow(Self self, ChatRepository* repository, QString channel)
{
    qCInfo(lcChat).noquote() << QStringLiteral("[chat] clear history channel=%1").arg(channel);
    // What waits to be shown belongs to the record being cleared.
    self->m_incomingTimer.stop();
    self->m_incoming.clear();
    co_await repository->clearHistory(channel);
    if (!self || !self->isOpen())
        co_return;
    // The list is emptied only after the store has cleared, and only while the screen is still
    // open.
    self->m_history->clear();
    // The oldest key goes back to its initial value of 0.
    self->m_oldestKey = 0;
    self->endResponseWait();
}

void ChatPageController::loadOlder()
{
    // m_loadingOlder allows one older-page load at a time; without older history, the view's
    // requests do nothing.
    if (m_loadingOlder || !m_repository || !m_history->hasOlder() || m_closing)
        return;
    m_loadingOlder = true;
    // The oldest key is passed by value, so the page loaded is the one before what was shown when
    // the request was made.
    startDetached(olderFlow(this, m_deps, m_repository.get(), m_channel, m_oldestKey),
                  QStringLiteral("[chat] load older history"));
}

QCoro::Task<> ChatPageController::olderFlow(Self self, Deps deps, ChatRepository* repository, QString channel,
                                            qint64 beforeKey)
{
    const ChatRepository::Page page =
        co_await repository->loadOlder(channel, beforeKey, deps->historyPageSize);
    if (!self)
        co_return;
    // The flag is cleared before the closing check, so a page that lives on is not left stuck
    // loading.
    self->m_loadingOlder = false;
    if (self->m_closing)
        co_return;
    self->m_oldestKey = page.oldestKey;
    self->m_history->prepend(page.messages, page.hasMore);
}

bool ChatPageController::openLink(const QString& link)
{
    // Strict parsing rejects malformed text, and a link without a scheme returns false instead of
    // being opened.
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    UrlOpener& opener = m_deps->urlOpener ? *m_deps->urlOpener : UrlOpener::shared();
    return opener.open(url);
}

void ChatPageController::close()
{
    // A page on the navigator stack is closed through closePage; one off the stack (entry 0)
    // disposes at once.
    if (entryId() != 0)
        closePage();
    else
        dispose();
}

void ChatPageController::dispose()
{
    if (m_closing)
        return;
    qCInfo(lcChat).noquote() << "[chat] dispose";
    closeConnection(QStringLiteral("page disposed"));
}

void ChatPageController::closeConnection(const QString& reason)
{
    if (m_closing)
        return;
    // Set first: each coroutine checks it after its waits, and it lets this function run only
    // once.
    m_closing = true;
    qCInfo(lcChat).noquote() << QStringLiteral("[chat] closing connection reason=%1").arg(reason);
    // What the user typed is written while the store is still this screen's.
    m_drafts->detach();
    // Detached from the notifier, so a tapped reply no longer targets this screen.
    notifier().detachChat(this);
    // The service is moved out, so m_service is null from here on and send refuses.
    std::shared_ptr<IrcService> service = std::move(m_service);
    m_responseTimer.stop();
    m_incomingTimer.stop();
    // Cutting the subscriptions stops further messages from reaching onMessage.
    for (const auto& subscription : std::as_const(m_subscriptions))
        disconnect(subscription);
    m_subscriptions.clear();
    // Both finish on their own; they hold what they need, not this screen. Replies received but not
    // yet shown are stored all the same.
    if (service)
        startDetached(
            [](std::shared_ptr<IrcService> s) -> QCoro::Task<> { co_await s->dispose(); }(std::move(service)),
            QStringLiteral("[chat] dispose connection"));
    // The store's unique_ptr moves into the task together with the queued replies, which are saved
    // before it closes; m_repository is null afterwards, so each store check in this class fails.
    if (m_repository)
        startDetached(
            [](std::unique_ptr<ChatRepository> r, QList<ChatMessage> unsaved) -> QCoro::Task<> {
                if (!unsaved.isEmpty())
                    co_await r->saveMessages(unsaved);
                co_await r->close();
            }(std::move(m_repository), std::exchange(m_incoming, {})),
            QStringLiteral("[chat] close history store"));
}

// ---- Desktop additions: drafts, unseen replies, revealing a message, export ----

QCoro::Task<> ChatPageController::restoreDraft(Self self, ChatDraftKeeper* keeper, ChatRepository* repository)
{
    const QString draft = co_await keeper->attach(repository);
    // A prompt the screen was opened with, or text typed meanwhile, stays as it is.
    if (!self || draft.isEmpty() || !self->m_initialText.isEmpty() || !keeper->text().isEmpty())
        co_return;
    // The keeper learns the restored text before the view is told to show it.
    keeper->restored(draft);
    Q_EMIT self->draftRestored(draft);
}

void ChatPageController::inputEdited(const QString& text)
{
    // Edits after closing are dropped, since the keeper was detached in closeConnection.
    if (!m_closing)
        m_drafts->edited(text);
}

bool ChatPageController::chatInFront() const
{
    // A supplied predicate replaces the whole check below.
    if (m_deps->chatInFront)
        return m_deps->chatInFront();
    // A screen covered by another navigator entry is not in front.
    if (entryId() != 0 && !Navigator::instance()->isTop(entryId()))
        return false;
    // The view is the controller's parent item; without one, or without a window, the chat counts
    // as not seen.
    const auto* view = qobject_cast<const QQuickItem*>(parent());
    const QQuickWindow* window = view ? view->window() : nullptr;
    return window && window->isVisible() && window->visibility() != QWindow::Minimized &&
           window->isActive() && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void ChatPageController::notifyUnseen(const QList<ChatMessage>& batch)
{
    // One notification for a batch: its newest reply of the agent.
    for (auto it = batch.crbegin(); it != batch.crend(); ++it) {
        if (it->isMe)
            continue;
        // When the chat is in front, nothing is announced, but the loop still stops at that reply.
        if (!chatInFront())
            notifier().notify(
                *it, [self = Self(this)] { return self && !self->m_closing && !self->chatInFront(); });
        return;
    }
}

void ChatPageController::bringToTop()
{
    if (entryId() == 0)
        return;
    // Whatever was opened over the chat closes: the user asked to see the reply.
    const QList<Navigator::Entry> entries = Navigator::instance()->entries();
    // Closes the entry directly above this one; the loop stops before the last entry, so nothing
    // is closed when this screen is already on top.
    for (qsizetype i = 0; i + 1 < entries.size(); ++i) {
        if (entries.at(i).id == entryId()) {
            Navigator::instance()->close(entries.at(i + 1).id);
            return;
        }
    }
}

void ChatPageController::reveal(qint64 key)
{
    startDetached(runReveal(key), QStringLiteral("[chat] reveal message"));
}

QCoro::Task<> ChatPageController::runReveal(qint64 key)
{
    // The guard, store and channel are captured before any wait, as the static flows do.
    Self self(this);
    ChatRepository* repository = m_repository.get();
    const QString channel = m_channel;
    if (!repository || m_closing)
        co_return;
    // Older than what is loaded: everything back to it comes in, so the list runs on unbroken.
    if (m_history->hasOlder() && key < m_oldestKey && !m_loadingOlder) {
        m_loadingOlder = true;
        ChatRepository::Page page;
        try {
            // Example: the loaded history starts at key 500 and the target is key 120; the range
            // from 120 to 500 is requested, so the prepend joins the list already shown.
            page = co_await repository->loadRange(channel, key, m_oldestKey);
        } catch (const std::exception& e) {
            // A failed read leaves the page empty, so nothing is prepended and the lookup below
            // still runs.
            qCWarning(lcChat).noquote() << QStringLiteral("[chat] history read failed: %1").arg(errorText(e));
        }
        if (!self)
            co_return;
        self->m_loadingOlder = false;
        if (self->m_closing || self->m_repository.get() != repository)
            co_return;
        if (!page.messages.isEmpty()) {
            self->m_oldestKey = page.oldestKey;
            self->m_history->prepend(page.messages, page.hasMore);
        }
    }
    std::optional<ChatMessage> message;
    try {
        message = co_await repository->messageAt(key);
    } catch (const std::exception& e) {
        qCWarning(lcChat).noquote() << QStringLiteral("[chat] history read failed: %1").arg(errorText(e));
    }
    if (!self || self->m_closing || !message)
        co_return;
    // mark returns -1 when the message is not in the loaded list, and then the view is not asked
    // to scroll.
    const int row = self->m_history->mark(*message);
    if (row >= 0)
        Q_EMIT self->revealRequested(row);
}

void ChatPageController::revealMessage(const QString& messageId)
{
    startDetached(runRevealMessage(messageId), QStringLiteral("[chat] reveal message"));
}

QCoro::Task<> ChatPageController::runRevealMessage(QString messageId)
{
    // The loaded list is tried first; the store is asked for the key only when the id is not
    // there.
    const int row = m_history->markId(messageId);
    if (row >= 0) {
        Q_EMIT revealRequested(row);
        co_return;
    }
    Self self(this);
    ChatRepository* repository = m_repository.get();
    if (!repository || m_closing)
        co_return;
    std::optional<qint64> key;
    try {
        key = co_await repository->keyOf(m_channel, messageId);
    } catch (const std::exception& e) {
        qCWarning(lcChat).noquote() << QStringLiteral("[chat] history read failed: %1").arg(errorText(e));
    }
    // runReveal then loads back to that key if needed and marks its bubble.
    if (self && key)
        co_await self->runReveal(*key);
}

void ChatPageController::exportConversation()
{
    startDetached(runExport(), QStringLiteral("[chat] export"));
}

QCoro::Task<> ChatPageController::runExport()
{
    Self self(this);
    const Deps deps = m_deps;
    const QString channel = m_channel;
    ChatRepository* repository = m_repository.get();
    if (!repository || m_closing)
        co_return;
    // Replies on their way to the list are part of the conversation shown.
    while (!m_incoming.isEmpty() && !m_closing)
        flushIncoming();
    FileChooser& chooser = deps->fileChooser ? *deps->fileChooser : FileChooser::shared();
    std::optional<QString> path;
    try {
        //% "Export conversation"
        path = co_await chooser.chooseSaveFile(qtTrId("chatExportDialogTitle"),
                                               ConversationExporter::suggestedFileName(deps->clock->now()));
    } catch (const std::exception& e) {
        // A failed dialog leaves path empty, so nothing is exported.
        qCWarning(lcChat).noquote() << QStringLiteral("[chat] save dialog failed: %1").arg(errorText(e));
    }
    // The store is the screen's until it closes: only that one is written from.
    if (!self || !path || self->m_closing || self->m_repository.get() != repository)
        co_return;
    try {
        // The exporter reads from the store, not the list, and returns the number of messages
        // written.
        const int written = co_await ConversationExporter::write(*repository, channel, *path);
        qCInfo(lcChat).noquote() << QStringLiteral("[chat] exported messages=%1").arg(written);
        if (self)
            //% "Conversation exported."
            Notices::instance()->show(qtTrId("chatExportDone"));
    } catch (const std::exception& e) {
        qCWarning(lcChat).noquote() << QStringLiteral("[chat] export failed: %1").arg(errorText(e));
        if (self)
            //% "Could not export the conversation."
            Notices::instance()->show(qtTrId("chatExportFailed"));
    }
}
