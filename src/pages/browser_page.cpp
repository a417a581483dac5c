/*
 * Drives a private browser page: a tab model, the address bar text and a local proxy whose
 * readiness and errors feed the browsing state. The QML web views report load, progress, history
 * and title events by tab key; the controller updates the matching tab and, for the active tab,
 * the address bar, then emits activeChanged. Requests to the views go out as signals carrying a
 * tab key: load, back, forward, stop, reload and thumbnail. open() must run first: it connects to
 * application state changes, makes the first tab and starts the proxy; coming back from the
 * background runs proxy recovery and reloads the active tab.
 */
#include "pages/browser_page.h"

#include "base/async.h"
#include "base/gui_application.h"
#include "base/logging.h"
#include "navigation/navigator.h"
#include "platform/native_channel.h"
#include "services/address_display.h"
#include "services/browser_proxy_platform.h"
#include "services/vpn_credential_service.h"
#include "services/vpn_platform.h"

#include "base/signal_wait.h"
#include "navigation/routes.h"
#include <QBuffer>
#include <QGuiApplication>

namespace {
// What a log line may say of a visited address: its scheme. A private browser leaves no history
// behind, in the log file neither: no address, host or title.
QString schemeOf(const QUrl& url)
{
    // Example: "HTTPS" logs as "https"; an empty URL or one without a scheme logs as "null".
    return url.isEmpty() || url.scheme().isEmpty() ? QStringLiteral("null") : url.scheme().toLower();
}

// What a page may open in a new tab. A data: address (a whole page made up by the page that links to
// it, a fake sign-in form say) or a local file is never opened at a page's request, as browsers do.
bool mayOpenInNewTab(const QUrl& url)
{
    // Lower-cased first, so "HTTP" passes too; every other scheme is refused.
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QByteArray jpeg(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An empty result means no thumbnail; thumbnailTaken() then keeps the tab's old one.
    if (!image.save(&buffer, "JPG", quality))
        return {};
    return bytes;
}
} // namespace

BrowserPageController::BrowserPageController(QObject* parent)
    : BrowserPageController(BrowserAddressParser(), parent)
{}

BrowserPageController::BrowserPageController(const BrowserAddressParser& parser, QObject* parent)
    : PageController(parent)
    , m_parser(parser)
    , m_tabs(new BrowserTabModel(this))
{}

BrowserPageController::~BrowserPageController()
{
    // Drops the application-state connection made by open() while this object is still whole.
    if (QGuiApplication* app = guiApplication())
        disconnect(app, nullptr, this, nullptr);
}

void BrowserPageController::setProxy(BrowserProxyPlatform* proxy)
{
    if (m_proxy == proxy)
        return;
    m_proxy = proxy;
    Q_EMIT proxyChanged();
}

BrowserTab BrowserPageController::makeTab(const QUrl& uri)
{
    BrowserTab tab;
    // Keys only grow, so a key names one tab even after others are removed and rows shift.
    tab.key = m_nextKey++;
    tab.initialUri = uri;
    tab.url = AddressDisplay::text(uri);
    return tab;
}

void BrowserPageController::open()
{
    // Later calls do nothing, so the connection, first tab and proxy start happen once.
    if (m_opened)
        return;
    m_opened = true;
    // 1. Lifecycle events.
    if (QGuiApplication* app = guiApplication())
        connect(app, &QGuiApplication::applicationStateChanged, this,
                &BrowserPageController::onApplicationStateChanged);
    // 2. One tab on the start page.
    m_tabs->append(makeTab(m_parser.startPage()));
    // m_active is a row in the tab model, not a tab key.
    m_active = 0;
    showAddress(AddressDisplay::text(m_parser.startPage()));
    Q_EMIT activeChanged();
    // 3. The proxy.
    if (m_proxy && m_proxy->isRunning() && !m_proxy->isBackgrounded())
        setProxyReady(true);
    else
        startDetached(startProxy(), QStringLiteral("browser proxy start"));
}

QCoro::Task<> BrowserPageController::startProxy()
{
    QPointer<BrowserPageController> self(this);
    QPointer<BrowserProxyPlatform> proxy = m_proxy;
    try {
        // A missing proxy is reported through the normal error path, as browserProxyUnsupported.
        if (!proxy)
            throw BrowserProxyException(QStringLiteral("unsupported"));
        co_await proxy->start();
        // The page may have closed or been destroyed during the start; its result is then dropped.
        if (!self || !self->isShown())
            co_return;
        self->setProxyReady(true);
    } catch (const std::exception& e) {
        if (self && self->isShown())
            self->setProxyError(proxyErrorIdFor(e));
    }
}

QString BrowserPageController::proxyErrorIdFor(const std::exception& error)
{
    // Maps an exception to a message id. Example: a VpnCredentialException with code
    // "invalid_auth" gives browserSignInAgain; any unlisted code or type gives browserProxyFailed.
    if (auto* e = dynamic_cast<const VpnCredentialException*>(&error)) {
        if (e->code == QLatin1String("device_limit_exceeded"))
            return QStringLiteral("browserDeviceLimit");
        if (e->code == QLatin1String("state_not_initialized"))
            return QStringLiteral("browserUnlockAgain");
        if (e->code == QLatin1String("invalid_auth"))
            return QStringLiteral("browserSignInAgain");
        if (e->code == QLatin1String("network_connection_issue"))
            return QStringLiteral("lockServerUnreachable");
        return QStringLiteral("browserProxyFailed");
    }
    if (auto* e = dynamic_cast<const BrowserProxyException*>(&error))
        return e->code == QLatin1String("unsupported") ? QStringLiteral("browserProxyUnsupported")
                                                       : QStringLiteral("browserProxyFailed");
    // The core could not make the proxy's way out carry: the same words as on the home screen.
    if (auto* e = dynamic_cast<const NativeChannelError*>(&error);
        e && e->kind == NativeChannelError::Kind::Platform && VpnPlatform::isTunnelFailureCode(e->code)) {
        if (e->code == VpnPlatform::tlsErrorCode)
            return QStringLiteral("tunnelTlsError");
        if (e->code == VpnPlatform::credentialRefusedCode)
            return QStringLiteral("tunnelCredentialRefused");
        return QStringLiteral("tunnelServerUnreachable");
    }
    return QStringLiteral("browserProxyFailed");
}

void BrowserPageController::markTransitionDone()
{
    // One-way: once set it is never cleared here.
    if (m_transitionDone)
        return;
    m_transitionDone = true;
    Q_EMIT transitionDoneChanged();
    updateBrowsing();
}

void BrowserPageController::setProxyReady(bool ready)
{
    if (m_proxyReady == ready)
        return;
    m_proxyReady = ready;
    Q_EMIT proxyStateChanged();
    updateBrowsing();
}

void BrowserPageController::setProxyError(const QString& id)
{
    if (m_proxyErrorId == id)
        return;
    m_proxyErrorId = id;
    Q_EMIT proxyStateChanged();
    updateBrowsing();
}

void BrowserPageController::updateBrowsing()
{
    // browsingChanged fires only when browsing() actually flips, with m_wasBrowsing holding the
    // last value published.
    if (browsing() == m_wasBrowsing)
        return;
    m_wasBrowsing = browsing();
    Q_EMIT browsingChanged();
}

void BrowserPageController::setAddressText(const QString& text)
{
    if (m_address == text)
        return;
    m_address = text;
    // Text typed by the user is marked edited, so page events do not overwrite it.
    m_addressEdited = true;
    Q_EMIT addressTextChanged();
}

void BrowserPageController::showAddress(const QString& text)
{
    // The edited mark is cleared even when the text is unchanged.
    m_addressEdited = false;
    if (m_address == text)
        return;
    m_address = text;
    Q_EMIT addressTextChanged();
}

int BrowserPageController::activeKey() const
{
    // These getters read the active row and fall back to neutral values when the model has no
    // rows.
    return m_tabs->rowCount() > 0 ? m_tabs->at(m_active).key : 0;
}

bool BrowserPageController::canGoBack() const
{
    return m_tabs->rowCount() > 0 && m_tabs->at(m_active).canGoBack;
}

bool BrowserPageController::canGoForward() const
{
    return m_tabs->rowCount() > 0 && m_tabs->at(m_active).canGoForward;
}

bool BrowserPageController::loading() const
{
    return m_tabs->rowCount() > 0 && m_tabs->at(m_active).isLoading;
}

double BrowserPageController::progress() const
{
    return m_tabs->rowCount() > 0 ? m_tabs->at(m_active).progress : 0.0;
}

QString BrowserPageController::loadError() const
{
    return m_tabs->rowCount() > 0 ? m_tabs->at(m_active).error.value_or(QString()) : QString();
}

void BrowserPageController::setActive(int index)
{
    // No bounds check; callers pass a valid row.
    m_active = index;
    Q_EMIT activeChanged();
}

void BrowserPageController::showActiveUrl(Typed typed)
{
    // With Keep, text the user is typing stays in the bar; the load and history events pass Keep.
    if (typed == Typed::Keep && m_addressEdited)
        return;
    showAddress(m_tabs->at(m_active).url);
}

void BrowserPageController::submitAddress()
{
    // The typed text is parsed into a URL and the bar shows its display form.
    const QUrl url = m_parser.parse(m_address);
    showAddress(AddressDisplay::text(url));
    const BrowserTab& tab = m_tabs->at(m_active);
    // The load request goes out only once the active tab's web view exists.
    if (tab.viewCreated)
        Q_EMIT loadRequested(tab.key, url);
}

void BrowserPageController::newTab()
{
    m_tabs->append(makeTab(m_parser.startPage()));
    setActive(m_tabs->rowCount() - 1);
    showAddress(AddressDisplay::text(m_parser.startPage()));
}

void BrowserPageController::openInNewTab(const QUrl& url)
{
    // Invalid and empty addresses are dropped silently; other schemes are refused and logged by
    // scheme only.
    if (!url.isValid() || url.isEmpty())
        return;
    if (!mayOpenInNewTab(url)) {
        qCInfo(lcBrowser).noquote()
            << QStringLiteral("[browser] new tab refused scheme=%1").arg(schemeOf(url));
        return;
    }
    m_tabs->append(makeTab(url));
    setActive(m_tabs->rowCount() - 1);
    showActiveUrl();
}

void BrowserPageController::selectTab(int index)
{
    if (index < 0 || index >= m_tabs->rowCount())
        return;
    setActive(index);
    showActiveUrl();
}

void BrowserPageController::removeTab(int index)
{
    if (index < 0 || index >= m_tabs->rowCount())
        return;
    // The last tab is never removed: it is replaced by a fresh start-page tab, so the model always
    // keeps at least one row.
    if (m_tabs->rowCount() == 1) {
        m_tabs->replaceAt(0, makeTab(m_parser.startPage()));
        setActive(0);
        showActiveUrl();
        return;
    }
    m_tabs->removeAt(index);
    int active = m_active;
    // Keeps the same tab active where possible. Example: 3 tabs, active 2, remove 0 gives active
    // 1; remove 2 leaves 2 rows, so active is clamped to 1.
    if (index < active)
        --active;
    if (active >= m_tabs->rowCount())
        active = m_tabs->rowCount() - 1;
    setActive(active);
    showActiveUrl();
}

void BrowserPageController::goBack()
{
    if (!canGoBack())
        return;
    // The coming history event then shows the new page's address.
    m_addressEdited = false; // the page we go to shows its own address
    Q_EMIT backRequested(activeKey());
}

void BrowserPageController::goForward()
{
    if (!canGoForward())
        return;
    m_addressEdited = false;
    Q_EMIT forwardRequested(activeKey());
}

void BrowserPageController::reloadOrStop()
{
    // Nothing happens unless browsing.
    if (!browsing())
        return;
    if (loading())
        Q_EMIT stopRequested(activeKey());
    else
        Q_EMIT reloadRequested(activeKey());
}

void BrowserPageController::openTabSheet()
{
    startDetached(showTabSheet(), QStringLiteral("browser tab sheet"));
}

QCoro::Task<> BrowserPageController::showTabSheet()
{
    // Checked before and after the wait, since another entry can be pushed on top meanwhile.
    if (!isTop())
        co_return;
    QPointer<BrowserPageController> self(this);
    const int key = activeKey();
    if (browsing() && m_tabs->at(m_active).viewCreated) {
        // The view answers with thumbnailTaken(); a view that cannot grab must not hold the sheet.
        Q_EMIT thumbnailRequested(key);
        // The result of the wait is not looked at; the sheet opens after the signal or the time
        // limit.
        co_await waitForSignal(this, &BrowserPageController::thumbnailDone,
                               std::chrono::milliseconds(thumbnailWaitMs));
        if (!self)
            co_return;
    }
    if (!isTop())
        co_return;
    // The controller is passed as a QObject so the sheet works on the same tab model.
    Navigator::instance()->push(Route::BrowserTabSheet,
                                {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(this)}},
                                Navigator::Kind::Sheet);
}

void BrowserPageController::thumbnailTaken(int key, const QVariant& shot)
{
    // thumbnailDone is emitted even for an unknown key or a null image, so a waiting
    // showTabSheet() is released.
    const QImage image = shot.value<QImage>();
    const int i = m_tabs->indexOfKey(key);
    if (i >= 0 && !image.isNull()) {
        const QByteArray bytes = jpeg(image, thumbnailJpegQuality);
        if (!bytes.isEmpty())
            m_tabs->update(i, [&](BrowserTab& tab) { tab.thumbnail = bytes; });
    }
    Q_EMIT thumbnailDone(key);
}

// ---- web view events ----

void BrowserPageController::viewCreated(int key)
{
    // Enables submitAddress() and thumbnail requests for this tab.
    const int i = m_tabs->indexOfKey(key);
    if (i >= 0)
        m_tabs->update(i, [](BrowserTab& tab) { tab.viewCreated = true; });
}

QString BrowserPageController::proxyPortText() const
{
    // These texts only feed log lines; "null" means no proxy or no port.
    return m_proxy && m_proxy->port() ? QString::number(*m_proxy->port()) : QStringLiteral("null");
}

QString BrowserPageController::proxyRunningText() const
{
    return m_proxy && m_proxy->isRunning() ? QStringLiteral("true") : QStringLiteral("false");
}

void BrowserPageController::loadStarted(int key, const QUrl& url)
{
    const int i = m_tabs->indexOfKey(key);
    if (i < 0)
        return;
    // Logs the scheme and proxy state, never the address.
    qCInfo(lcBrowser).noquote() << QStringLiteral(
                                       "[browser] onLoadStart scheme=%1 proxyReady=%2 port=%3 running=%4")
                                       .arg(schemeOf(url),
                                            m_proxyReady ? QStringLiteral("true") : QStringLiteral("false"),
                                            proxyPortText(), proxyRunningText());
    m_tabs->update(i, [&](BrowserTab& tab) {
        tab.isLoading = true;
        // A new load clears the tab's previous error.
        tab.error.reset();
        if (!url.isEmpty())
            tab.url = AddressDisplay::text(url);
    });
    // Other tabs change only in the model; the address bar and activeChanged follow the active
    // tab.
    if (i == m_active) {
        if (!url.isEmpty())
            showActiveUrl(Typed::Keep);
        Q_EMIT activeChanged();
    }
}

void BrowserPageController::loadStopped(int key, const QUrl& url, const QString& title, bool back,
                                        bool forward)
{
    const int i = m_tabs->indexOfKey(key);
    if (i < 0)
        return;
    m_tabs->update(i, [&](BrowserTab& tab) {
        tab.isLoading = false;
        if (!title.isEmpty())
            tab.title = title;
        if (!url.isEmpty())
            tab.url = AddressDisplay::text(url);
        tab.canGoBack = back;
        tab.canGoForward = forward;
    });
    if (i == m_active) {
        if (!url.isEmpty())
            showActiveUrl(Typed::Keep);
        Q_EMIT activeChanged();
    }
}

void BrowserPageController::loadProgress(int key, int percent)
{
    const int i = m_tabs->indexOfKey(key);
    if (i < 0)
        return;
    // Example: 150 gives 1.0, -5 gives 0.0, 42 gives 0.42.
    m_tabs->update(i, [&](BrowserTab& tab) { tab.progress = std::clamp(percent, 0, 100) / 100.0; });
    if (i == m_active)
        Q_EMIT activeChanged();
}

void BrowserPageController::loadFailed(int key, const QUrl& url, const QString& type,
                                       const QString& description)
{
    const int i = m_tabs->indexOfKey(key);
    if (i < 0)
        return;
    qCWarning(lcBrowser).noquote()
        << QStringLiteral("[browser] onReceivedError scheme=%1 type=%2 proxyPort=%3 proxyRunning=%4")
               .arg(schemeOf(url), type, proxyPortText(), proxyRunningText());
    m_tabs->update(i, [&](BrowserTab& tab) {
        tab.isLoading = false;
        // The description is stored on the tab; loadError() returns it while the tab is active.
        tab.error = description;
    });
    if (i == m_active)
        Q_EMIT activeChanged();
}

void BrowserPageController::titleChanged(int key, const QString& title)
{
    const int i = m_tabs->indexOfKey(key);
    if (i >= 0 && !title.isEmpty())
        m_tabs->update(i, [&](BrowserTab& tab) { tab.title = title; });
}

void BrowserPageController::historyUpdated(int key, const QUrl& url, bool back, bool forward)
{
    const int i = m_tabs->indexOfKey(key);
    // History events without a URL are ignored entirely.
    if (i < 0 || url.isEmpty())
        return;
    m_tabs->update(i, [&](BrowserTab& tab) {
        tab.url = AddressDisplay::text(url);
        tab.canGoBack = back;
        tab.canGoForward = forward;
    });
    if (i == m_active) {
        showActiveUrl(Typed::Keep);
        Q_EMIT activeChanged();
    }
}

// ---- lifecycle ----

void BrowserPageController::onApplicationStateChanged(Qt::ApplicationState state)
{
    // Losing the focus to another window is not going to the background: only a hidden or
    // suspended application has left it, and only its return restarts the proxy.
    if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) {
        // Only a hidden or suspended state counts as the background.
        m_inBackground = true;
    } else if (state == Qt::ApplicationActive && m_inBackground) {
        m_inBackground = false;
        // Recovery runs once per return from the background, not on every activation.
        startDetached(recoverAfterResume(), QStringLiteral("browser resume recovery"));
    }
}

QCoro::Task<> BrowserPageController::recoverAfterResume()
{
    // Recovery runs only for a proxy that was ready without error; a failed or unstarted proxy is
    // left as it is.
    if (!m_proxyReady || !m_proxyErrorId.isEmpty() || !m_proxy)
        co_return;
    QPointer<BrowserPageController> self(this);
    try {
        co_await m_proxy->recoverAfterResume();
        if (!self || !self->isShown())
            co_return;
        // On success the error is cleared, the active tab's error reset and the active tab
        // reloaded; other tabs keep theirs.
        self->setProxyReady(true);
        self->setProxyError(QString());
        const int active = self->m_active;
        self->m_tabs->update(active, [](BrowserTab& tab) { tab.error.reset(); });
        Q_EMIT self->activeChanged();
        Q_EMIT self->reloadRequested(self->activeKey());
    } catch (const std::exception& e) {
        // Credential and proxy errors map to ids without a log line; other types are logged with
        // their text.
        if (!dynamic_cast<const VpnCredentialException*>(&e) &&
            !dynamic_cast<const BrowserProxyException*>(&e))
            qCWarning(lcBrowserProxy).noquote()
                << QStringLiteral("[browser_proxy] resume recovery failed: %1").arg(errorText(e));
        if (self && self->isShown())
            self->setProxyError(proxyErrorIdFor(e));
    }
}
