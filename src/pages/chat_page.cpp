#include "pages/chat_page.h"

#include "base/async.h"
#include "base/build_settings.h"
#include "base/clock.h"
#include "base/frame_stamps.h"
#include "base/logging.h"
#include "navigation/navigator.h"
#include "pages/chat_history_model.h"
#include "platform/url_opener.h"
#include "services/ai_status_exception.h"
#include "services/app_state.h"
#include "services/chat_repository.h"
#include "services/irc_service.h"
#include "widgets/chat_markdown.h"

#include <QQuickTextDocument>

#include <QUrl>

namespace {
QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

ChatPageDependencies ChatPageDependencies::standard()
{
    ChatPageDependencies d;
    d.fetchConfig = [](QString token) -> QCoro::Task<IrcConfig> {
        IrcConfigService service;
        co_return co_await service.fetchConfig(std::move(token));
    };
    d.createService = [](QString host, int port, QString nickname, QString channel) {
        return IrcService::create(std::move(host), port, std::move(nickname), std::move(channel));
    };
    d.createRepository = [] { return std::make_unique<ChatRepository>(); };
    d.responseTimeoutMs = BuildSettings::current().chatResponseTimeoutMs;
    return d;
}

ChatPageController::ChatPageController(QObject* parent)
    : ChatPageController(ChatPageDependencies::standard(), parent)
{}

ChatPageController::ChatPageController(ChatPageDependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_history(new ChatHistoryModel(this))
{
    if (!m_deps.clock)
        m_deps.clock = &Clock::system();
    m_responseTimer.setSingleShot(true);
    m_responseTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_responseTimer, &QTimer::timeout, this, [this] { onResponseTimeout(m_timerGeneration); });
    // The screen is removed from the stack: close at once, before the view itself goes.
    connect(Navigator::instance(), &Navigator::entryClosed, this, [this](int id, const QVariant&) {
        if (id == m_entryId && m_entryId != 0)
            dispose();
    });
}

ChatPageController::~ChatPageController()
{
    dispose();
}

void ChatPageController::componentComplete()
{
    startDetached(start(), QStringLiteral("[chat] start"));
}

void ChatPageController::setEntryId(int id)
{
    if (m_entryId == id)
        return;
    m_entryId = id;
    Q_EMIT entryIdChanged();
}

bool ChatPageController::isOpen() const
{
    return !m_closing && (m_entryId == 0 || Navigator::instance()->contains(m_entryId));
}

void ChatPageController::setConnecting(bool value)
{
    if (m_connecting == value)
        return;
    m_connecting = value;
    Q_EMIT stateChanged();
    Q_EMIT showTypingChanged();
}

void ChatPageController::setConnected(bool value)
{
    if (m_connected == value)
        return;
    m_connected = value;
    Q_EMIT stateChanged();
}

void ChatPageController::setAwaiting(bool value)
{
    if (m_awaitingResponse == value)
        return;
    m_awaitingResponse = value;
    Q_EMIT awaitingResponseChanged();
    Q_EMIT showTypingChanged();
}

QCoro::Task<> ChatPageController::start()
{
    if (m_started)
        co_return;
    m_started = true;
    QPointer<ChatPageController> self(this);

    qCInfo(lcChat).noquote() << "[chat] init start";
    auto repository = m_deps.createRepository();
    try {
        co_await repository->init();
    } catch (const std::exception& e) {
        // The screen stays "Disconnected"; the store's own log line says why.
        qCWarning(lcChat).noquote() << QStringLiteral("[chat] history store failed: %1").arg(errorText(e));
        co_return;
    }
    if (!self || !isOpen()) {
        co_await repository->close();
        co_return;
    }
    m_repository = std::move(repository);
    qCInfo(lcChat).noquote() << "[chat] repository ready";
    qCInfo(lcChat).noquote() << "[chat] fetching IRC config";

    IrcConfig config;
    try {
        config = co_await m_deps.fetchConfig(AppState::instance().authToken.value_or(QString()));
    } catch (const AiStatusException& e) {
        if (self)
            qCWarning(lcChat).noquote() << QStringLiteral("[chat] AI backend not ready: %1").arg(e.status);
        co_return;
    } catch (const std::exception& e) {
        if (self)
            qCWarning(lcChat).noquote()
                << QStringLiteral("[chat] IRC config fetch failed: %1").arg(errorText(e));
        co_return;
    }
    if (!self || !isOpen())
        co_return;

    qCInfo(lcChat).noquote() << QStringLiteral("[chat] IRC config ready host=%1 port=%2 channel=%3 nick=%4")
                                    .arg(config.host)
                                    .arg(config.port)
                                    .arg(config.channel, config.nickname);
    m_channel = config.channel;
    m_nickname = config.nickname;
    Q_EMIT settingsChanged();

    ChatRepository::Page page;
    try {
        page = co_await m_repository->loadHistory(m_channel, m_deps.historyPageSize);
    } catch (const std::exception& e) {
        qCWarning(lcChat).noquote() << QStringLiteral("[chat] history read failed: %1").arg(errorText(e));
        co_return;
    }
    if (!self || !isOpen())
        co_return;
    qCInfo(lcChat).noquote() << QStringLiteral("[chat] loaded history count=%1 channel=%2")
                                    .arg(page.messages.size())
                                    .arg(m_channel);
    m_oldestKey = page.oldestKey;
    m_history->prepend(page.messages, page.hasMore);
    Q_EMIT scrollToEndRequested();
    FrameStamps::stampNextFrame(nullptr, "chat-history");
    setConnecting(true);

    qCInfo(lcChat).noquote() << "[chat] creating IRC service";
    std::shared_ptr<IrcService> service;
    try {
        service = co_await m_deps.createService(config.host, config.port, config.nickname, config.channel);
    } catch (const std::exception& e) {
        if (self) {
            qCWarning(lcChat).noquote()
                << QStringLiteral("[chat] IRC service create failed: %1").arg(errorText(e));
            setConnecting(false);
        }
        co_return;
    }
    if (!self || !isOpen()) {
        co_await service->dispose();
        co_return;
    }
    m_service = service;

    try {
        co_await service->connect();
    } catch (const std::exception& e) {
        if (self && !m_closing) {
            qCWarning(lcChat).noquote() << QStringLiteral("[chat] IRC connect failed: %1").arg(errorText(e));
            setConnecting(false);
            setConnected(false);
        }
        co_return;
    }
    if (!self || !isOpen() || m_service != service)
        co_return;

    setConnecting(false);
    setConnected(true);
    qCInfo(lcChat).noquote() << "[chat] IRC connected";
    m_subscriptions << connect(service.get(), &IrcService::messageReceived, this,
                               &ChatPageController::onMessage);
    m_subscriptions << connect(service.get(), &IrcService::connectedChanged, this,
                               &ChatPageController::onConnectedChanged);
}

void ChatPageController::onMessage(const ChatMessage& message)
{
    if (!isOpen())
        return;
    qCInfo(lcChat).noquote() << QStringLiteral("[chat] message received sender=%1 channel=%2 isMe=%3")
                                    .arg(message.sender, message.channel, boolText(message.isMe));
    m_history->append(message);
    endResponseWait();
    if (m_repository) {
        // Not waited for: a slow store must not hold up the conversation.
        ChatRepository* repository = m_repository.get();
        QPointer<ChatPageController> self(this);
        startDetached(
            [](ChatRepository* repo, ChatMessage m, QPointer<ChatPageController> guard) -> QCoro::Task<> {
                if (guard && guard->m_repository.get() == repo)
                    co_await repo->saveMessage(m);
            }(repository, message, self),
            QStringLiteral("[chat] save received message"));
    }
    Q_EMIT scrollToEndRequested();
}

void ChatPageController::onConnectedChanged(bool value)
{
    qCInfo(lcChat).noquote() << QStringLiteral("[chat] IRC connected stream=%1").arg(boolText(value));
    setConnecting(false);
    setConnected(value);
    if (!value)
        endResponseWait();
}

bool ChatPageController::send(const QString& input)
{
    const QString text = input.trimmed();
    if (text.isEmpty() || m_closing || !m_service || !m_connected)
        return false;
    qCInfo(lcChat).noquote() << QStringLiteral("[chat] send message length=%1 channel=%2 connected=%3")
                                    .arg(text.size())
                                    .arg(m_channel, boolText(m_connected));
    const QDateTime now = m_deps.clock->now();
    ChatMessage message;
    message.id = QStringLiteral("%1_me").arg(now.toMSecsSinceEpoch());
    message.sender = m_nickname;
    message.text = text;
    message.timestamp = now.toLocalTime();
    message.isMe = true;
    message.channel = m_channel;
    m_history->append(message);
    beginResponseWait(text);
    Q_EMIT scrollToEndRequested();
    startDetached(
        [](QPointer<ChatPageController> self, ChatMessage m) -> QCoro::Task<> {
            // Stored first, then sent; the bubble stays whatever happens.
            try {
                if (self && self->m_repository)
                    co_await self->m_repository->saveMessage(m);
            } catch (const std::exception& e) {
                qCWarning(lcChat).noquote()
                    << QStringLiteral("[chat] saving the message failed: %1").arg(errorText(e));
            }
            if (self && !self->m_closing)
                co_await self->sendAndWait(m.text);
        }(QPointer<ChatPageController>(this), message),
        QStringLiteral("[chat] send"));
    return true;
}

QCoro::Task<> ChatPageController::sendAndWait(QString text)
{
    QPointer<ChatPageController> self(this);
    const std::shared_ptr<IrcService> service = m_service;
    const int generation = m_generation;
    if (!service) {
        endResponseWait();
        co_return;
    }
    try {
        co_await service->sendMessage(text);
    } catch (const std::exception& e) {
        if (self) {
            qCWarning(lcChat).noquote() << QStringLiteral("[chat] send failed: %1").arg(errorText(e));
            if (m_generation == generation)
                endResponseWait();
        }
        co_return;
    }
    if (self && !m_closing && m_generation == generation && m_awaitingResponse)
        startResponseTimer();
}

void ChatPageController::beginResponseWait(const QString& prompt)
{
    m_responseTimer.stop();
    ++m_generation;
    m_pendingPrompt = prompt;
    m_retried = false;
    setAwaiting(true);
}

void ChatPageController::endResponseWait()
{
    m_responseTimer.stop();
    m_pendingPrompt.reset();
    m_retried = false;
    setAwaiting(false);
}

void ChatPageController::startResponseTimer()
{
    m_timerGeneration = m_generation;
    m_responseTimer.start(m_deps.responseTimeoutMs);
}

void ChatPageController::onResponseTimeout(int generation)
{
    if (m_closing || generation != m_generation || !m_awaitingResponse)
        return;
    if (!m_pendingPrompt || !m_service || !m_connected) {
        endResponseWait();
        return;
    }
    if (m_retried) {
        qCInfo(lcChat).noquote()
            << QStringLiteral("[chat] response timed out after retry generation=%1").arg(generation);
        endResponseWait();
        return;
    }
    m_retried = true;
    qCInfo(lcChat).noquote()
        << QStringLiteral("[chat] response timed out; retrying generation=%1").arg(generation);
    startDetached(resend(*m_pendingPrompt, generation), QStringLiteral("[chat] resend"));
}

QCoro::Task<> ChatPageController::resend(QString prompt, int generation)
{
    QPointer<ChatPageController> self(this);
    const std::shared_ptr<IrcService> service = m_service;
    try {
        co_await service->sendMessage(prompt);
    } catch (const std::exception& e) {
        if (self) {
            qCWarning(lcChat).noquote() << QStringLiteral("[chat] retry send failed: %1").arg(errorText(e));
            if (m_generation == generation)
                endResponseWait();
        }
        co_return;
    }
    if (self && isOpen() && m_generation == generation && m_awaitingResponse)
        startResponseTimer();
}

void ChatPageController::clearHistory()
{
    startDetached(runClearHistory(), QStringLiteral("[chat] clear history"));
}

QCoro::Task<> ChatPageController::runClearHistory()
{
    if (!m_repository || m_closing)
        co_return;
    QPointer<ChatPageController> self(this);
    qCInfo(lcChat).noquote() << QStringLiteral("[chat] clear history channel=%1").arg(m_channel);
    co_await m_repository->clearHistory(m_channel);
    if (!self || !isOpen())
        co_return;
    m_history->clear();
    m_oldestKey = 0;
    endResponseWait();
}

void ChatPageController::loadOlder()
{
    if (m_loadingOlder || !m_repository || !m_history->hasOlder() || m_closing)
        return;
    m_loadingOlder = true;
    startDetached(
        [](QPointer<ChatPageController> self) -> QCoro::Task<> {
            const ChatRepository::Page page = co_await self->m_repository->loadOlder(
                self->m_channel, self->m_oldestKey, self->m_deps.historyPageSize);
            if (!self)
                co_return;
            self->m_loadingOlder = false;
            if (self->m_closing)
                co_return;
            self->m_oldestKey = page.oldestKey;
            self->m_history->prepend(page.messages, page.hasMore);
        }(QPointer<ChatPageController>(this)),
        QStringLiteral("[chat] load older history"));
}

bool ChatPageController::openLink(const QString& link)
{
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    UrlOpener& opener = m_deps.urlOpener ? *m_deps.urlOpener : UrlOpener::shared();
    return opener.open(url);
}

void ChatPageController::renderMarkdown(QQuickTextDocument* document, const QString& text) const
{
    if (document && document->textDocument())
        ChatMarkdown::render(document->textDocument(), text);
}

void ChatPageController::close()
{
    if (m_entryId != 0)
        Navigator::instance()->close(m_entryId);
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
    m_closing = true;
    qCInfo(lcChat).noquote() << QStringLiteral("[chat] closing connection reason=%1").arg(reason);
    std::shared_ptr<IrcService> service = std::move(m_service);
    m_responseTimer.stop();
    for (const auto& subscription : std::as_const(m_subscriptions))
        disconnect(subscription);
    m_subscriptions.clear();
    // Both finish on their own; they hold what they need, not this screen.
    if (service)
        startDetached(
            [](std::shared_ptr<IrcService> s) -> QCoro::Task<> { co_await s->dispose(); }(std::move(service)),
            QStringLiteral("[chat] dispose connection"));
    if (m_repository)
        startDetached([](std::unique_ptr<ChatRepository> r) -> QCoro::Task<> { co_await r->close(); }(
                                                                std::move(m_repository)),
                      QStringLiteral("[chat] close history store"));
}
