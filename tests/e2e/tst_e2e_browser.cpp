// The private browser in the real app: opened from the home screen, its pages come through the core
// stand-in's proxy from a site served by this test; tabs open and close; a renewal that moves the
// proxy to another port keeps pages loading; a refused credential shows its message.

#include "e2e_flows.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace e2e;

namespace {
// A tiny web site: every path answers with a page titled "Page {path}". Records each request's head.
class TestSite : public QObject {
public:
    TestSite()
    {
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection())
                serve(s);
        });
        server.listen(QHostAddress::LocalHost, 0);
    }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }
    // The request heads received for `path`, lower-cased.
    QList<QByteArray> headsFor(const QString& path) const
    {
        QList<QByteArray> found;
        for (const QByteArray& head : heads)
            if (head.startsWith("get " + path.toLatin1().toLower() + ' '))
                found << head;
        return found;
    }

    QTcpServer server;
    QList<QByteArray> heads;
    QHash<QByteArray, QByteArray> pages; // by lower-case path; others get the default page

private:
    void serve(QTcpSocket* s)
    {
        s->setParent(this);
        auto buffer = std::make_shared<QByteArray>();
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
            buffer->append(s->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer->left(end).toLower();
            buffer->remove(0, end + 4);
            heads << head;
            const QByteArray path = head.split(' ').value(1);
            const QByteArray body =
                pages.value(path, "<!DOCTYPE html><html><head><title>Page " + path +
                                      "</title></head><body><p>Served by the test site.</p></body></html>");
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            s->disconnectFromHost();
        });
    }
};
} // namespace

class TestE2eBrowser : public QObject {
    Q_OBJECT

    std::unique_ptr<E2eStack> stack;
    std::unique_ptr<BackendClient> backend;
    QString email;
    const QString password = QStringLiteral("browse-Password-1");

    InspectorClient& app() { return stack->inspector(); }

    QJsonValue property(const QString& name, const QString& property)
    {
        return app()
            .request({{QStringLiteral("cmd"), QStringLiteral("property")},
                      {QStringLiteral("name"), name},
                      {QStringLiteral("property"), property}})
            .value(QStringLiteral("value"));
    }
    bool titleBecomes(int tabKey, const QString& title, int deadlineMs = stepDeadlineMs)
    {
        const QString view = QStringLiteral("browserWebView_%1").arg(tabKey);
        const bool reached = InspectorClient::waitFor(
            [&] { return property(view, QStringLiteral("title")).toString() == title; }, deadlineMs);
        if (!reached)
            qWarning("title of %s: %s", qPrintable(view),
                     qPrintable(property(view, QStringLiteral("title")).toString()));
        return reached;
    }
    bool openBrowser()
    {
        return InspectorClient::waitFor([&] {
                   return app()
                       .find(QStringLiteral("homeBrowserButton"))
                       .value(QStringLiteral("enabled"))
                       .toBool();
               }) &&
               ok(app().click(QStringLiteral("homeBrowserButton"))) &&
               topPageIs(app(), QStringLiteral("BrowserPage"));
    }
    bool go(const QString& address)
    {
        return ok(app().type(QStringLiteral("browserAddressField"), address)) &&
               ok(app().click(QStringLiteral("browserGoButton")));
    }
    // The ports the app pointed the web view at so far, from its log.
    QStringList proxyPorts()
    {
        const QJsonArray lines = app()
                                     .request({{QStringLiteral("cmd"), QStringLiteral("log")}})
                                     .value(QStringLiteral("lines"))
                                     .toArray();
        static const QRegularExpression set(
            QStringLiteral("WebView proxy set to http://127\\.0\\.0\\.1:(\\d+)"));
        QStringList ports;
        for (const QJsonValue& line : lines)
            if (const auto m = set.match(line.toString()); m.hasMatch())
                ports << m.captured(1);
        return ports;
    }

private Q_SLOTS:
    void init()
    {
        E2eStack::Options options;
        // The stand-in, whose proxy moves to a new port at each start: the web view keeps its own.
        options.core = E2eStack::Core::Fake;
        options.coreArgs = QStringList{QStringLiteral("--transition-ms"), QStringLiteral("50"),
                                       QStringLiteral("--proxy-new-port")};
        options.appEnv.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        const QString error = bringUpStack(stack, backend, options);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        email = uniqueEmail("browser");
        QVERIFY(!signUpAndReachHome(app(), *backend, email, password).isEmpty());
    }

    void cleanup() { reportAndStop(stack, backend); }

    void pagesComeThroughTheCoreProxyAndTabsOpenAndClose()
    {
        TestSite site;
        QVERIFY(openBrowser());
        QVERIFY(titleBecomes(1, QStringLiteral("Zembrio"))); // the start page
        QCOMPARE(textOf(app(), QStringLiteral("browserAddressField")),
                 stack->backendUrl() + QLatin1Char('/'));

        const QString hello = site.url(QStringLiteral("/hello"));
        QVERIFY(go(hello));
        QVERIFY(titleBecomes(1, QStringLiteral("Page /hello")));
        QCOMPARE(textOf(app(), QStringLiteral("browserAddressField")), hello);
        // The core's proxy asks for one exchange per connection; the engine on its own keeps them open.
        const QList<QByteArray> heads = site.headsFor(QStringLiteral("/hello"));
        QCOMPARE(heads.size(), 1);
        QVERIFY2(heads.first().contains("\r\nconnection: close"), heads.first().constData());

        QVERIFY(ok(app().click(QStringLiteral("browserNewTabButton"))));
        QVERIFY(InspectorClient::waitFor(
            [&] { return textOf(app(), QStringLiteral("browserTabCount")) == QLatin1String("2"); }));
        QVERIFY(titleBecomes(2, QStringLiteral("Zembrio")));
        QCOMPARE(textOf(app(), QStringLiteral("browserAddressField")),
                 stack->backendUrl() + QLatin1Char('/'));

        QVERIFY(ok(app().click(QStringLiteral("browserTabsButton"))));
        QVERIFY(topPageIs(app(), QStringLiteral("BrowserTabSheet")));
        QVERIFY(ok(app().click(QStringLiteral("browserTabRow_0"))));
        QVERIFY(topPageIs(app(), QStringLiteral("BrowserPage")));
        QCOMPARE(textOf(app(), QStringLiteral("browserAddressField")), hello);

        QVERIFY(ok(app().click(QStringLiteral("browserTabsButton"))));
        QVERIFY(topPageIs(app(), QStringLiteral("BrowserTabSheet")));
        QVERIFY(ok(app().click(QStringLiteral("browserCloseTabButton")))); // the first row's
        QVERIFY(InspectorClient::waitFor(
            [&] { return textOf(app(), QStringLiteral("browserTabCount")) == QLatin1String("1"); }));
        QCOMPARE(app().topPage(), QStringLiteral("BrowserTabSheet")); // the sheet stays open
        QVERIFY(ok(app().request({{QStringLiteral("cmd"), QStringLiteral("key")},
                                  {QStringLiteral("key"), QStringLiteral("Escape")}})));
        QVERIFY(topPageIs(app(), QStringLiteral("BrowserPage")));
        QCOMPARE(textOf(app(), QStringLiteral("browserAddressField")),
                 stack->backendUrl() + QLatin1Char('/'));

        // Leaving and coming back finds the proxy running: the pages show without a new start.
        const int starts = proxyPorts().size();
        QVERIFY(ok(app().click(QStringLiteral("browserCloseButton"))));
        QVERIFY(topPageIs(app(), QStringLiteral("VpnHomePage")));
        QVERIFY(openBrowser());
        QVERIFY(titleBecomes(1, QStringLiteral("Zembrio")));
        QCOMPARE(proxyPorts().size(), starts);
    }

    void renewalToANewPortKeepsPagesLoading()
    {
        // A credential of 62 seconds is renewed two seconds after each start.
        QCOMPARE(backend->call("POST", QStringLiteral("/dev/lifetimes"), {{"credential_seconds", 62}}).status,
                 200);
        TestSite site;
        QVERIFY(openBrowser());
        QVERIFY(titleBecomes(1, QStringLiteral("Zembrio")));
        QVERIFY(InspectorClient::waitFor([&] { return proxyPorts().size() >= 2; }, 15'000));
        const QStringList ports = proxyPorts();
        QVERIFY2(ports[0] != ports[1], qPrintable(ports.join(QLatin1Char(','))));

        QVERIFY(go(site.url(QStringLiteral("/after-renewal"))));
        QVERIFY(titleBecomes(1, QStringLiteral("Page /after-renewal")));
        QCOMPARE(site.headsFor(QStringLiteral("/after-renewal")).size(), 1);
    }

    // A page cannot open a data: page (a fake sign-in form) in a new tab; a look-alike address shows
    // as Punycode, typed either way.
    void pagesOpenNoDataPagesAndLookAlikesShowAsPunycode()
    {
        TestSite site;
        // One link over the whole page; a click on it first renames the page, so the test knows the
        // click landed.
        site.pages.insert(
            "/links", "<!DOCTYPE html><html><head><title>Links</title></head><body style=\"margin:0\">"
                      "<a href=\"data:text/html,%3Ctitle%3EFake%20sign%20in%3C/title%3E%3Cform%3Epassword\" "
                      "target=\"_blank\" onclick=\"document.title='clicked'\" "
                      "style=\"display:block;position:fixed;top:0;left:0;right:0;bottom:0\">Sign in</a>"
                      "</body></html>");
        QVERIFY(openBrowser());
        QVERIFY(titleBecomes(1, QStringLiteral("Zembrio")));
        QVERIFY(go(site.url(QStringLiteral("/links"))));
        QVERIFY(titleBecomes(1, QStringLiteral("Links")));
        // A click that arrives while a busy machine's renderer still sets up the page's input is lost:
        // it is repeated, a second apart, until the page says it landed.
        QElapsedTimer sinceClick;
        QVERIFY(InspectorClient::waitFor([&] {
            if (property(QStringLiteral("browserWebView_1"), QStringLiteral("title")).toString() ==
                QLatin1String("clicked"))
                return true;
            if (!sinceClick.isValid() || sinceClick.elapsed() > 1000) {
                app().click(QStringLiteral("browserWebView_1"));
                sinceClick.start();
            }
            return false;
        }));
        QVERIFY(InspectorClient::waitFor(
            [&] { return hasLogged(app(), QStringLiteral("[browser] new tab refused scheme=data")); }));
        QCOMPARE(textOf(app(), QStringLiteral("browserTabCount")), QStringLiteral("1"));

        for (const QString& typed :
             {QStringLiteral("http://\u0430pple.com/"), QStringLiteral("http://xn--pple-43d.com/")}) {
            QVERIFY(go(typed));
            QVERIFY(InspectorClient::waitFor([&] {
                return textOf(app(), QStringLiteral("browserAddressField")) ==
                       QLatin1String("http://xn--pple-43d.com/");
            }));
        }
    }

    void refusedCredentialShowsTheDeviceLimit()
    {
        QCOMPARE(backend->call("POST", QStringLiteral("/dev/account"), {{"email", email}, {"max_devices", 0}})
                     .status,
                 200);
        QVERIFY(openBrowser());
        QVERIFY(
            InspectorClient::waitFor([&] { return app().isVisible(QStringLiteral("browserProxyError")); }));
        QCOMPARE(
            textOf(app(), QStringLiteral("browserProxyError")),
            QStringLiteral("Device limit reached. Remove another device to use the browser proxy on this "
                           "device."));
        QVERIFY(!app().isVisible(QStringLiteral("browserViews")));
    }
};

QTEST_GUILESS_MAIN(TestE2eBrowser)
#include "tst_e2e_browser.moc"
