#pragma once

#include "pages/page_controller.h"

#include "models/chat_message.h"
#include "pages/chat_search_controller.h"
#include "services/irc_config_service.h"

#include <functional>
#include <memory>
#include <optional>
#include <QElapsedTimer>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QTimer>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

class ChatDraftKeeper;
class ChatHistoryModel;
class FileChooser;
class QQuickItem;
class UnseenReplyNotifier;

class ChatRepository;
class Clock;
class IrcService;
class UrlOpener;

// Where the chat page gets its collaborators; tests pass their own.
struct ChatPageDependencies {
    std::function<QCoro::Task<IrcConfig>(QString token)> fetchConfig;
    std::function<QCoro::Task<std::shared_ptr<IrcService>>(QString host, int port, QString nickname,
                                                           QString channel)>
        createService;
    std::function<std::unique_ptr<ChatRepository>()> createRepository;
    const Clock* clock = nullptr;
    UrlOpener* urlOpener = nullptr;
    int responseTimeoutMs = 90'000;
    int historyPageSize = 50;
    // Replies closer together than this are shown (and stored) together at its end, not one by one.
    int batchIntervalMs = 100;
    // Desktop additions: whether the user sees the chat now (null: the screen's window is shown,
    // not minimised, active, and the screen is the top one), where unseen replies are announced,
    // the signed-in account whose draft the input keeps, and the save dialog of the export.
    std::function<bool()> chatInFront;
    UnseenReplyNotifier* notifier = nullptr;
    std::function<std::optional<QString>()> account;
    int draftSaveDelayMs = 1000;
    FileChooser* fileChooser = nullptr;

    // The product's: the backend's status, the CA asset, "chat.db" in the app data folder.
    static ChatPageDependencies standard();
};

// The chat screen's state and steps: shows the stored conversation, fetches the chat settings,
// connects its own IRC service, sends and receives, waits for each answer (resending once), clears
// the record, and closes the connection once when the screen goes. It never reconnects by itself:
// a failure is shown with its reason, and the user may try again.
//
// Its waiting steps are static functions: after a wait they reach the screen only through the
// guarded pointer they check, and use only the dependencies they were given before the first wait.
class ChatPageController : public PageController, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(ChatHistoryModel* history READ history CONSTANT)
    Q_PROPERTY(bool connecting READ connecting NOTIFY stateChanged)
    Q_PROPERTY(bool connected READ connected NOTIFY stateChanged)
    Q_PROPERTY(bool awaitingResponse READ awaitingResponse NOTIFY awaitingResponseChanged)
    Q_PROPERTY(bool showTyping READ showTyping NOTIFY showTypingChanged)
    Q_PROPERTY(QString channel READ channel NOTIFY settingsChanged)
    Q_PROPERTY(QString nickname READ nickname NOTIFY settingsChanged)
    // What went wrong, for the user; empty while nothing did.
    Q_PROPERTY(QString failure READ failure NOTIFY stateChanged)
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY stateChanged)
    Q_PROPERTY(ChatSearchController* search READ search CONSTANT)
    // The screen was opened from a reply's notification: that reply is shown once the history is.
    Q_PROPERTY(QString revealMessageId READ revealMessageId WRITE setRevealMessageId)
    // What the screen was opened with; a stored draft does not replace it.
    Q_PROPERTY(QString initialText READ initialText WRITE setInitialText)

public:
    // The most replies shown (and stored) in one step, and the pause before the next step while more
    // wait.
    static constexpr qsizetype maxBatch = 200;
    static constexpr int backlogIntervalMs = 16;

    explicit ChatPageController(QObject* parent = nullptr);
    ChatPageController(ChatPageDependencies dependencies, QObject* parent = nullptr);
    ~ChatPageController() override;

    void classBegin() override {}
    void componentComplete() override;

    ChatHistoryModel* history() const { return m_history; }
    bool connecting() const { return m_connecting; }
    bool connected() const { return m_connected; }
    bool awaitingResponse() const { return m_awaitingResponse; }
    bool showTyping() const { return m_connecting || m_awaitingResponse; }
    QString channel() const { return m_channel; }
    QString nickname() const { return m_nickname; }
    bool isClosing() const { return m_closing; }
    int generation() const { return m_generation; }
    QString failure() const { return m_failure; }
    bool canRetry() const { return !m_failure.isEmpty() && !m_connecting && !m_connected && !m_closing; }

    // The start-up steps; runs once (componentComplete starts it).
    QCoro::Task<> start();
    // After a failure: connects again with a new service (the settings fetched afresh).
    Q_INVOKABLE void retry();
    QCoro::Task<> runRetry();
    // Sends the input's text; false (and nothing happens) when there is nothing to send or no
    // connection, so the view keeps the text.
    Q_INVOKABLE bool send(const QString& input);
    Q_INVOKABLE void clearHistory();
    QCoro::Task<> runClearHistory();
    // Older history in front of the list (the view asks when scrolled to the top).
    Q_INVOKABLE void loadOlder();
    // Opens a link of an agent bubble when it is a URI with a scheme; false otherwise.
    Q_INVOKABLE bool openLink(const QString& link);
    // The back button: closes the screen.
    Q_INVOKABLE void close();
    // The screen is going: closes the connection (once) and the store.
    void dispose();

    // Desktop additions: search, export, drafts, unseen replies.
    ChatSearchController* search() const { return m_search; }
    QString revealMessageId() const { return m_revealMessageId; }
    void setRevealMessageId(const QString& id) { m_revealMessageId = id; }
    QString initialText() const { return m_initialText; }
    void setInitialText(const QString& text) { m_initialText = text; }
    // Loads history back to the stored message `key` when needed, marks its bubble and asks the view
    // to scroll there.
    void reveal(qint64 key);
    QCoro::Task<> runReveal(qint64 key);
    // The same for the newest message with this id (a tapped notification).
    void revealMessage(const QString& messageId);
    QCoro::Task<> runRevealMessage(QString messageId);
    // Writes the conversation to a Markdown file the user chooses.
    Q_INVOKABLE void exportConversation();
    QCoro::Task<> runExport();
    // The input's text changed (kept as the draft).
    Q_INVOKABLE void inputEdited(const QString& text);
    // Whether the user sees the chat right now.
    bool chatInFront() const;

Q_SIGNALS:
    void stateChanged();
    void awaitingResponseChanged();
    void showTypingChanged();
    void settingsChanged();
    // The view animates its list to the end after the next layout.
    void scrollToEndRequested();
    // The view scrolls its list so that `row` is shown.
    void revealRequested(int row);
    // The input shows the stored draft.
    void draftRestored(const QString& text);

private:
    using Deps = std::shared_ptr<const ChatPageDependencies>;
    using Self = QPointer<ChatPageController>;

    static QCoro::Task<> startFlow(Self self, Deps deps);
    static QCoro::Task<> connectFlow(Self self, Deps deps, bool withHistory);
    static QCoro::Task<> sendFlow(Self self, std::shared_ptr<IrcService> service, ChatRepository* repository,
                                  ChatMessage message, int generation);
    static QCoro::Task<> resendFlow(Self self, std::shared_ptr<IrcService> service, QString prompt,
                                    int generation);
    static QCoro::Task<> clearFlow(Self self, ChatRepository* repository, QString channel);
    static QCoro::Task<> olderFlow(Self self, Deps deps, ChatRepository* repository, QString channel,
                                   qint64 beforeKey);

    bool isOpen() const;
    void setConnecting(bool value);
    void setConnected(bool value);
    void setFailure(const QString& text);
    void setAwaiting(bool value);
    void beginResponseWait(const QString& prompt);
    void endResponseWait();
    void startResponseTimer();
    void onResponseTimeout(int generation);
    void onMessage(const ChatMessage& message);
    void flushIncoming();
    void onConnectedChanged(bool value);
    void closeConnection(const QString& reason);
    void notifyUnseen(const QList<ChatMessage>& batch);
    void bringToTop();
    UnseenReplyNotifier& notifier() const;
    static QCoro::Task<> restoreDraft(Self self, ChatDraftKeeper* keeper, ChatRepository* repository);

    Deps m_deps;
    ChatHistoryModel* m_history;
    ChatSearchController* m_search;
    ChatDraftKeeper* m_drafts;
    QString m_revealMessageId;
    QString m_initialText;
    std::unique_ptr<ChatRepository> m_repository;
    std::shared_ptr<IrcService> m_service;
    QList<QMetaObject::Connection> m_subscriptions;
    bool m_started = false;
    bool m_connecting = false;
    bool m_connected = false;
    bool m_closing = false;
    bool m_retrying = false;
    bool m_loadingOlder = false;
    QString m_failure;
    QList<ChatMessage> m_incoming; // received, waiting for the next batch
    QTimer m_incomingTimer;
    QElapsedTimer m_sinceBatch;
    qint64 m_oldestKey = 0;
    QString m_channel = QStringLiteral("#general");
    QString m_nickname = QStringLiteral("qimouser");

    bool m_awaitingResponse = false;
    std::optional<QString> m_pendingPrompt;
    bool m_retried = false;
    int m_generation = 0;
    int m_timerGeneration = 0;
    QTimer m_responseTimer;
};
