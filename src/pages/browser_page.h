#pragma once

#include "pages/browser_tab_model.h"
#include "pages/page_controller.h"

#include "services/browser_address_parser.h"
#include "services/browser_proxy_platform.h"

#include <memory>
#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QUrl>

// The browser screen's state and logic: tabs, the address field, the proxy start and its errors, web
// view events, and recovery after the application returns from the background. The view creates the
// web views and forwards their events here; what the web views must do comes back as signals.
class BrowserPageController : public PageController, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(BrowserProxyPlatform* proxy READ proxy WRITE setProxy NOTIFY proxyChanged)
    Q_PROPERTY(BrowserTabModel* tabs READ tabs CONSTANT)
    Q_PROPERTY(int activeIndex READ activeIndex NOTIFY activeChanged)
    Q_PROPERTY(int activeKey READ activeKey NOTIFY activeChanged)
    Q_PROPERTY(QString addressText READ addressText WRITE setAddressText NOTIFY addressTextChanged)
    Q_PROPERTY(bool proxyReady READ proxyReady NOTIFY proxyStateChanged)
    // The catalogue id of the proxy error's message; empty while there is none.
    Q_PROPERTY(QString proxyErrorId READ proxyErrorId NOTIFY proxyStateChanged)
    Q_PROPERTY(bool transitionDone READ transitionDone NOTIFY transitionDoneChanged)
    // True once the web views may exist: proxy ready, no proxy error, opening transition over.
    Q_PROPERTY(bool browsing READ browsing NOTIFY browsingChanged)
    // The active tab, for the toolbar, the progress bar and the error banner.
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY activeChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY activeChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY activeChanged)
    Q_PROPERTY(double progress READ progress NOTIFY activeChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY activeChanged)
    Q_PROPERTY(QUrl startPage READ startPage CONSTANT)

public:
    static constexpr int thumbnailJpegQuality = 40;
    static constexpr int thumbnailWaitMs = 1500;

    explicit BrowserPageController(QObject* parent = nullptr);
    BrowserPageController(const BrowserAddressParser& parser, QObject* parent = nullptr);
    ~BrowserPageController() override;

    void classBegin() override {}
    void componentComplete() override { open(); }

    // The opening: one tab on the start page, and the proxy started unless it already runs.
    Q_INVOKABLE void open();
    QCoro::Task<> startProxy();
    // The screen's opening transition has ended (or there was none).
    Q_INVOKABLE void markTransitionDone();

    BrowserProxyPlatform* proxy() const { return m_proxy; }
    void setProxy(BrowserProxyPlatform* proxy);
    BrowserTabModel* tabs() const { return m_tabs; }
    int activeIndex() const { return m_active; }
    int activeKey() const;
    QString addressText() const { return m_address; }
    void setAddressText(const QString& text);
    bool proxyReady() const { return m_proxyReady; }
    QString proxyErrorId() const { return m_proxyErrorId; }
    bool transitionDone() const { return m_transitionDone; }
    bool browsing() const { return m_proxyReady && m_proxyErrorId.isEmpty() && m_transitionDone; }
    bool canGoBack() const;
    bool canGoForward() const;
    bool loading() const;
    double progress() const;
    QString loadError() const;
    QUrl startPage() const { return m_parser.startPage(); }

    // The message id for a failure of the proxy start.
    static QString proxyErrorIdFor(const std::exception& error);

    // The address field was submitted (Return or Go).
    Q_INVOKABLE void submitAddress();
    Q_INVOKABLE void newTab();
    // A page asked, on the user's gesture, to open `url` in a new window: it opens in a new tab.
    Q_INVOKABLE void openInNewTab(const QUrl& url);
    Q_INVOKABLE void selectTab(int index);
    Q_INVOKABLE void removeTab(int index);
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void goForward();
    // Stops the active tab while it loads, reloads it otherwise.
    Q_INVOKABLE void reloadOrStop();
    // The Tabs button: a fresh thumbnail of the active tab, then the tab sheet.
    Q_INVOKABLE void openTabSheet();
    QCoro::Task<> showTabSheet();

    // Web view events of the tab `key`.
    Q_INVOKABLE void viewCreated(int key);
    Q_INVOKABLE void loadStarted(int key, const QUrl& url);
    Q_INVOKABLE void loadStopped(int key, const QUrl& url, const QString& title, bool canGoBack,
                                 bool canGoForward);
    Q_INVOKABLE void loadProgress(int key, int percent);
    Q_INVOKABLE void loadFailed(int key, const QUrl& url, const QString& type, const QString& description);
    Q_INVOKABLE void titleChanged(int key, const QString& title);
    Q_INVOKABLE void historyUpdated(int key, const QUrl& url, bool canGoBack, bool canGoForward);
    // The screenshot asked for by thumbnailRequested() (an image), or anything else when none could
    // be taken.
    Q_INVOKABLE void thumbnailTaken(int key, const QVariant& image);

    // The application's state changed: a return from the background (hidden or suspended, not a mere
    // loss of focus) restarts the proxy.
    void onApplicationStateChanged(Qt::ApplicationState state);
    // The application returned from the background.
    QCoro::Task<> recoverAfterResume();

Q_SIGNALS:
    void proxyChanged();
    void activeChanged();
    void addressTextChanged();
    void proxyStateChanged();
    void transitionDoneChanged();
    void browsingChanged();
    // Commands for the web view of tab `key`.
    void loadRequested(int key, const QUrl& url);
    void reloadRequested(int key);
    void stopRequested(int key);
    void backRequested(int key);
    void forwardRequested(int key);
    void thumbnailRequested(int key);
    void thumbnailDone(int key);

private:
    BrowserTab makeTab(const QUrl& uri);
    void setActive(int index);
    void setProxyReady(bool ready);
    void setProxyError(const QString& id);
    void updateBrowsing();
    // Puts the active tab's address in the field; a page's own events leave what the user is typing.
    enum class Typed { Keep, Replace };
    void showActiveUrl(Typed typed = Typed::Replace);
    void showAddress(const QString& text);
    QString proxyPortText() const;
    QString proxyRunningText() const;

    BrowserAddressParser m_parser;
    BrowserTabModel* m_tabs;
    QPointer<BrowserProxyPlatform> m_proxy;
    int m_active = 0;
    int m_nextKey = 1;
    QString m_address;
    bool m_addressEdited = false; // typed by the user since the field last showed a page's address
    bool m_opened = false;
    bool m_proxyReady = false;
    QString m_proxyErrorId;
    bool m_transitionDone = false;
    bool m_wasBrowsing = false;
    bool m_inBackground = false;
};
