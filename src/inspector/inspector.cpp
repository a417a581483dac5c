/*
 * Serves line-based JSON commands on a loopback TCP socket and carries them out on the live Qt
 * Quick UI. onConnection hooks every accepted socket to onReadyRead, which splits input into
 * lines; handleLine parses each one and handle dispatches it by its "cmd" member to one private
 * command method. Each command validates its members first and returns failure() before touching
 * anything, else acts through UiProbe, Navigator, LocalNotifications, FileChooser or
 * AppLocaleController and returns success() with its results. Every command resolves its target
 * through window() on each call, so a window created or replaced later is still found.
 */
#include "inspector/inspector.h"

#include "base/log_file.h"
#include "inspector/ui_probe.h"
#include "l10n/app_locale_controller.h"
#include "navigation/navigator.h"
#include "platform/file_chooser.h"
#include "platform/notifications.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJSValue>
#include <QPointF>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QSizeF>
#include <QTcpSocket>
#include <QUrl>

namespace {
// The shape of every refused request: ok false plus a human-readable error.
QJsonObject failure(const QString& error)
{
    return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}};
}

// Adds ok true to whatever result members the command collected.
QJsonObject success(QJsonObject reply = {})
{
    reply.insert(QStringLiteral("ok"), true);
    return reply;
}

// A member that must be a text when present; `error` is set when it has another type.
QString textMember(const QJsonObject& request, const char* name, bool required, QString* error)
{
    // An absent member yields an empty text with no error when optional, so callers that must tell
    // absent from "" check request.contains themselves.
    const QJsonValue value = request.value(QLatin1String(name));
    if (value.isUndefined()) {
        if (required)
            *error = QStringLiteral("missing member: %1").arg(QLatin1String(name));
        return {};
    }
    // Callers pass one error text to several calls and check it once afterwards; a later type
    // mismatch overwrites an earlier message.
    if (!value.isString()) {
        *error = QStringLiteral("%1 must be a text").arg(QLatin1String(name));
        return {};
    }
    return value.toString();
}

QJsonValue toJson(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QJsonValue::Null;
    // A value handed over from QML arrives wrapped in QJSValue; it is unwrapped and converted
    // again.
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return toJson(value.value<QJSValue>().toVariant());
    // Objects are reported by name and class only, never by their properties.
    if (value.metaType().flags() & QMetaType::PointerToQObject) {
        const QObject* object = value.value<QObject*>();
        if (!object)
            return QJsonValue::Null;
        return QJsonObject{{QStringLiteral("objectName"), object->objectName()},
                           {QStringLiteral("class"), QString::fromLatin1(object->metaObject()->className())}};
    }
    switch (value.metaType().id()) {
    case QMetaType::QColor:
        // HexArgb keeps the alpha: opaque red becomes "#ffff0000".
        return value.value<QColor>().name(QColor::HexArgb);
    case QMetaType::QUrl:
        return value.toUrl().toString();
    case QMetaType::QPointF:
    case QMetaType::QPoint: {
        const QPointF p = value.toPointF();
        return QJsonObject{{QStringLiteral("x"), p.x()}, {QStringLiteral("y"), p.y()}};
    }
    case QMetaType::QSizeF:
    case QMetaType::QSize: {
        const QSizeF s = value.toSizeF();
        return QJsonObject{{QStringLiteral("width"), s.width()}, {QStringLiteral("height"), s.height()}};
    }
    case QMetaType::QRectF:
    case QMetaType::QRect: {
        const QRectF r = value.toRectF();
        return QJsonObject{{QStringLiteral("x"), r.x()},
                           {QStringLiteral("y"), r.y()},
                           {QStringLiteral("width"), r.width()},
                           {QStringLiteral("height"), r.height()}};
    }
    default:
        break;
    }
    // Enumerations become their integer value.
    if (value.metaType().flags() & QMetaType::IsEnumeration)
        return value.toInt();
    const QJsonValue json = QJsonValue::fromVariant(value);
    // Types QJsonValue cannot express come back as null; a type that converts to text is reported
    // as that text.
    if (json.isNull() && value.canConvert<QString>())
        return value.toString();
    return json;
}

// The only tags the language command accepts; "automatic" is passed on like the others.
QStringList languageTags()
{
    return {QStringLiteral("automatic"), QStringLiteral("en"), QStringLiteral("es"),
            QStringLiteral("zh_Hans"),   QStringLiteral("fa"), QStringLiteral("ru")};
}
} // namespace

Inspector::Inspector(WindowLookup window, QObject* parent)
    : QObject(parent)
    , m_window(std::move(window))
{
    connect(&m_server, &QTcpServer::newConnection, this, &Inspector::onConnection);
}

QString Inspector::listen(quint16 port)
{
    if (!m_server.listen(QHostAddress::LocalHost, port))
        return m_server.errorString();
    return {};
}

// A lookup given at construction always wins. Otherwise the top-level Qt Quick window named
// "mainWindow" is used, else the first Qt Quick window found, else null.
QQuickWindow* Inspector::window() const
{
    if (m_window)
        return m_window();
    QQuickWindow* any = nullptr;
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow* w : windows) {
        if (auto* quick = qobject_cast<QQuickWindow*>(w)) {
            if (quick->objectName() == QLatin1String("mainWindow"))
                return quick;
            if (!any)
                any = quick;
        }
    }
    return any;
}

void Inspector::onConnection()
{
    // Drains every pending connection, since one newConnection signal can stand for several.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Each socket is deleted once its peer disconnects, after pending events are handled.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The lambda carries the socket so onReadyRead knows which connection to read and answer.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    }
}

void Inspector::onReadyRead(QTcpSocket* socket)
{
    // Sends one failure reply and closes the connection; nothing more is read from it.
    const auto refuse = [socket] {
        const QJsonObject reply = failure(QStringLiteral("request line too long"));
        socket->write(QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
        socket->disconnectFromHost();
    };
    while (socket->canReadLine()) {
        // A bounded read: a line that does not end within the limit comes back without its '\n'
        // and ends the connection.
        const QByteArray line = socket->readLine(maxLineBytes + 2);
        if (!line.endsWith('\n'))
            return refuse();
        // Replies go out in request order, one line each.
        socket->write(handleLine(line) + '\n');
    }
    // Catches a line that is too long before its line end has even arrived.
    if (socket->bytesAvailable() > maxLineBytes)
        refuse();
}

QByteArray Inspector::handleLine(const QByteArray& line)
{
    QJsonObject reply;
    QJsonParseError error;
    // Surrounding white space, including the line end, is removed before parsing.
    const QJsonDocument doc = QJsonDocument::fromJson(line.trimmed(), &error);
    if (error.error != QJsonParseError::NoError)
        reply = failure(QStringLiteral("malformed JSON: %1").arg(error.errorString()));
    else if (!doc.isObject())
        reply = failure(QStringLiteral("a request is a JSON object"));
    else
        reply = handle(doc.object());
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

QJsonObject Inspector::handle(const QJsonObject& request)
{
    const QJsonValue cmd = request.value(QStringLiteral("cmd"));
    if (!cmd.isString())
        return failure(QStringLiteral("missing member: cmd"));
    const QString name = cmd.toString();
    using Handler = std::function<QJsonObject()>;
    // The lambdas capture request by reference, which is safe because each runs before handle
    // returns.
    const std::pair<const char*, Handler> handlers[] = {
        {"pages", [&] { return pages(); }},
        {"find", [&] { return find(request); }},
        {"click", [&] { return click(request); }},
        {"type", [&] { return type(request); }},
        {"key", [&] { return key(request); }},
        {"texts", [&] { return texts(); }},
        {"property", [&] { return property(request); }},
        {"screenshot", [&] { return screenshot(request); }},
        {"log", [&] { return log(request); }},
        {"notifications", [&] { return notifications(); }},
        {"tapNotification", [&] { return tapNotification(request); }},
        {"push", [&] { return push(request); }},
        {"language", [&] { return language(request); }},
        {"window", [&] { return windowState(request); }},
        {"saveAs", [&] { return saveAs(request); }},
    };
    // A linear match on the exact command name; an unknown or misspelled name gets the failure
    // below.
    for (const auto& [command, handler] : handlers)
        if (name == QLatin1String(command))
            return handler();
    return failure(QStringLiteral("unknown command: %1").arg(name));
}

QJsonObject Inspector::windowState(const QJsonObject& request)
{
    QQuickWindow* w = window();
    if (!w)
        return failure(QStringLiteral("no window"));
    // Hide runs before the state is read, so a hidden window reports visible false.
    if (request.value(QStringLiteral("hide")).toBool())
        w->hide();
    // As a click on the window would: a display without a window manager activates nothing itself.
    if (request.value(QStringLiteral("activate")).toBool())
        w->requestActivate();
    // As the window's close button does; after this reply is on its way, since closing may end the app.
    if (request.value(QStringLiteral("close")).toBool())
        QMetaObject::invokeMethod(w, &QWindow::close, Qt::QueuedConnection);
    return success({{QStringLiteral("visible"), w->isVisible()}, {QStringLiteral("active"), w->isActive()}});
}

QJsonObject Inspector::pages()
{
    return success(
        {{QStringLiteral("pages"), QJsonArray::fromStringList(Navigator::instance()->typeNames())}});
}

QJsonObject Inspector::find(const QJsonObject& request)
{
    QString error;
    const QString name = textMember(request, "name", true, &error);
    if (!error.isEmpty())
        return failure(error);
    // A missing item is not a failure: the reply says found false, so a caller can wait for an
    // item to appear.
    QQuickItem* item = UiProbe::findByName(window(), name);
    if (!item)
        return success({{QStringLiteral("found"), false},
                        {QStringLiteral("visible"), false},
                        {QStringLiteral("enabled"), false},
                        {QStringLiteral("text"), QJsonValue::Null}});
    return success({{QStringLiteral("found"), true},
                    {QStringLiteral("visible"), UiProbe::isVisible(item)},
                    {QStringLiteral("enabled"), item->isEnabled()},
                    {QStringLiteral("text"), UiProbe::hasText(item) ? QJsonValue(UiProbe::displayedText(item))
                                                                    : QJsonValue(QJsonValue::Null)}});
}

QJsonObject Inspector::click(const QJsonObject& request)
{
    QString error;
    const QString name = textMember(request, "name", false, &error);
    const QString text = textMember(request, "text", false, &error);
    if (!error.isEmpty())
        return failure(error);
    QQuickItem* item = nullptr;
    // A name wins over a text when both are given.
    if (!name.isEmpty()) {
        item = UiProbe::findByName(window(), name);
        if (!item)
            return failure(QStringLiteral("no item named %1").arg(name));
    } else if (!text.isEmpty()) {
        const UiProbe::TextMatch match = UiProbe::findByText(window(), text);
        // Exact matches win, and the first of them is clicked. Otherwise one containing match is
        // enough; zero or several fail, and the message lists every candidate's shown text.
        if (!match.exact.isEmpty()) {
            item = match.exact.first();
        } else if (match.containing.size() == 1) {
            item = match.containing.first();
        } else if (match.containing.isEmpty()) {
            return failure(QStringLiteral("no visible control shows \"%1\"").arg(text));
        } else {
            QStringList shown;
            for (QQuickItem* candidate : match.containing)
                shown << UiProbe::displayedText(candidate);
            return failure(QStringLiteral("%1 controls contain \"%2\": %3")
                               .arg(match.containing.size())
                               .arg(text, shown.join(QStringLiteral(" | "))));
        }
    } else {
        return failure(QStringLiteral("click needs name or text"));
    }
    if (const QString problem = UiProbe::click(item); !problem.isEmpty())
        return failure(problem);
    return success({{QStringLiteral("clicked"), item->objectName()}});
}

QJsonObject Inspector::type(const QJsonObject& request)
{
    QString error;
    const QString name = textMember(request, "name", false, &error);
    const QString text = textMember(request, "text", true, &error);
    if (!error.isEmpty())
        return failure(error);
    QQuickItem* field = nullptr;
    // contains() rather than isEmpty(), so "name":"" is looked up and fails instead of falling
    // back to the focused field.
    if (request.contains(QStringLiteral("name"))) {
        QQuickItem* item = UiProbe::findByName(window(), name);
        if (!item)
            return failure(QStringLiteral("no item named %1").arg(name));
        field = UiProbe::textInputOf(item);
        if (!field)
            return failure(QStringLiteral("%1 is not a text field").arg(name));
    } else {
        QQuickWindow* w = window();
        field = UiProbe::textInputOf(w ? w->activeFocusItem() : nullptr);
        // The focus item itself must be the text input; if textInputOf yields another item, typing
        // would not go where the focus is.
        if (!field || field != (w ? w->activeFocusItem() : nullptr))
            return failure(QStringLiteral("no text field has the keyboard focus"));
    }
    if (const QString problem = UiProbe::typeInto(field, text); !problem.isEmpty())
        return failure(problem);
    return success({{QStringLiteral("text"), UiProbe::displayedText(field)}});
}

QJsonObject Inspector::key(const QJsonObject& request)
{
    QString error;
    const QString name = textMember(request, "name", false, &error);
    const QString key = textMember(request, "key", true, &error);
    if (!error.isEmpty())
        return failure(error);
    QQuickItem* item = nullptr;
    // Without a name, item stays null and pressKey receives only the window.
    if (request.contains(QStringLiteral("name"))) {
        item = UiProbe::findByName(window(), name);
        if (!item)
            return failure(QStringLiteral("no item named %1").arg(name));
    }
    if (const QString problem = UiProbe::pressKey(window(), item, key); !problem.isEmpty())
        return failure(problem);
    return success();
}

QJsonObject Inspector::texts()
{
    const QList<UiProbe::Scope> scopes = UiProbe::scopesTopFirst(window());
    if (scopes.isEmpty())
        return failure(QStringLiteral("no window"));
    // Passed on so reading order follows the interface direction of languages such as Farsi.
    const bool rightToLeft = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    QStringList texts;
    QString page;
    // With a single scope, page stays empty and only the whole window's texts are returned.
    if (scopes.size() > 1) { // the top-most entry, then the rest of the window
        page = scopes.first().type;
        texts << UiProbe::textsInReadingOrder(scopes.first().root, rightToLeft);
    }
    texts << UiProbe::textsInReadingOrder(scopes.last().root, rightToLeft);
    return success(
        {{QStringLiteral("page"), page}, {QStringLiteral("texts"), QJsonArray::fromStringList(texts)}});
}

QJsonObject Inspector::property(const QJsonObject& request)
{
    QString error;
    const QString name = textMember(request, "name", true, &error);
    const QString propertyName = textMember(request, "property", true, &error);
    if (!error.isEmpty())
        return failure(error);
    QQuickWindow* w = window();
    QObject* object = UiProbe::findByName(w, name);
    // The window itself can be addressed by its object name when no item has that name.
    if (!object && w && w->objectName() == name)
        object = w;
    if (!object)
        return failure(QStringLiteral("no item named %1").arg(name));
    const QQmlProperty qmlProperty(object, propertyName);
    QVariant value;
    // A property the QML or meta-object system knows comes first; otherwise a dynamic property set
    // with setProperty, and anything else fails.
    if (qmlProperty.isValid())
        value = qmlProperty.read();
    else if (object->dynamicPropertyNames().contains(propertyName.toUtf8()))
        value = object->property(propertyName.toUtf8().constData());
    else
        return failure(QStringLiteral("%1 has no property %2").arg(name, propertyName));
    return success({{QStringLiteral("value"), toJson(value)}});
}

QJsonObject Inspector::screenshot(const QJsonObject& request)
{
    QString error;
    const QString path = textMember(request, "path", true, &error);
    if (!error.isEmpty())
        return failure(error);
    const QFileInfo file(path);
    // For example "/tmp/shot.PNG" passes, while "shot.png" and "/tmp/shot.jpg" fail.
    if (!file.isAbsolute() || file.suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) != 0)
        return failure(QStringLiteral("path must be an absolute path ending in .png"));
    QQuickWindow* w = window();
    if (!w)
        return failure(QStringLiteral("no window"));
    const QImage image = w->grabWindow();
    if (image.isNull())
        return failure(QStringLiteral("the window could not be grabbed"));
    // Missing directories are created first; if that does not work, the save below fails and
    // reports the path.
    QDir().mkpath(file.absolutePath());
    if (!image.save(path, "PNG"))
        return failure(QStringLiteral("cannot write %1").arg(path));
    // The stack at the moment of the grab, so a caller knows what the picture shows.
    return success(
        {{QStringLiteral("path"), path},
         {QStringLiteral("width"), image.width()},
         {QStringLiteral("height"), image.height()},
         {QStringLiteral("pages"), QJsonArray::fromStringList(Navigator::instance()->typeNames())}});
}

QJsonObject Inspector::log(const QJsonObject& request)
{
    qint64 since = 0;
    if (request.contains(QStringLiteral("since"))) {
        const QJsonValue value = request.value(QStringLiteral("since"));
        // A non-number reads as -1, so it fails with the negative numbers: 12 passes, 3.5 and "12"
        // fail.
        const double number = value.toDouble(-1);
        if (!value.isDouble() || number < 0 || number != double(qint64(number)))
            return failure(QStringLiteral("since must be a whole number, 0 or more"));
        since = qint64(number);
    }
    qint64 last = 0;
    // linesSince fills last, which the caller can pass back as since to get only newer lines.
    const QStringList lines = LogFile::linesSince(since, &last);
    return success(
        {{QStringLiteral("lines"), QJsonArray::fromStringList(lines)}, {QStringLiteral("last"), last}});
}

QJsonObject Inspector::notifications()
{
    const LocalNotifications& notifications = LocalNotifications::shared();
    QJsonArray list;
    const auto add = [&list](const QList<NotificationRecord>& records, const char* state) {
        for (const NotificationRecord& r : records) {
            // Local time with its offset, so the reader needs no knowledge of this machine's zone.
            const QDateTime at = r.time.toOffsetFromUtc(r.time.offsetFromUtc());
            list.append(QJsonObject{{QStringLiteral("id"), r.id},
                                    {QStringLiteral("title"), r.title},
                                    {QStringLiteral("body"), r.body},
                                    {QStringLiteral("time"), at.toString(Qt::ISODate)},
                                    {QStringLiteral("payload"), r.payload},
                                    {QStringLiteral("state"), QLatin1String(state)}});
        }
    };
    // Scheduled notifications come first in the list, then shown ones.
    add(notifications.pending(), "scheduled");
    add(notifications.shown(), "shown");
    return success({{QStringLiteral("notifications"), list}});
}

QJsonObject Inspector::tapNotification(const QJsonObject& request)
{
    QString error;
    const QString payload = textMember(request, "payload", true, &error);
    if (!error.isEmpty())
        return failure(error);
    LocalNotifications::shared().activate(payload);
    return success();
}

QJsonObject Inspector::push(const QJsonObject& request)
{
    QString error;
    const QString type = textMember(request, "type", true, &error);
    const QString kindText = textMember(request, "kind", false, &error);
    if (!error.isEmpty())
        return failure(error);
    // An empty source means no view of that type is registered.
    if (Navigator::sourceFor(type).isEmpty())
        return failure(QStringLiteral("no view named %1").arg(type));
    Navigator::Kind kind = Navigator::Kind::Page;
    // An absent or empty kind means a page; any text other than page, sheet or dialog is refused.
    if (kindText == QLatin1String("sheet"))
        kind = Navigator::Kind::Sheet;
    else if (kindText == QLatin1String("dialog"))
        kind = Navigator::Kind::Dialog;
    else if (!kindText.isEmpty() && kindText != QLatin1String("page"))
        return failure(QStringLiteral("kind is page, sheet or dialog"));
    const bool replaceAll = request.value(QStringLiteral("replaceAll")).toBool();
    // replaceAll and a sheet or dialog kind together fail before anything changes.
    if (replaceAll && kind != Navigator::Kind::Page)
        return failure(QStringLiteral("only a page can replace the whole stack"));
    // What the view is opened with (the code screen's address and purpose, for instance).
    const QJsonValue properties = request.value(QStringLiteral("properties"));
    if (!properties.isUndefined() && !properties.isObject())
        return failure(QStringLiteral("properties is an object"));
    // Absent properties give an empty map, because toObject on an undefined value is an empty
    // object.
    const QVariantMap values = properties.toObject().toVariantMap();
    Navigator* navigator = Navigator::instance();
    const int id = replaceAll ? navigator->replaceAll(type, values) : navigator->push(type, values, kind);
    return success({{QStringLiteral("entryId"), id}});
}

namespace {
// Answers every save dialog with one path, as a user typing it would; an empty path cancels.
class AnsweringFileChooser final : public FileChooser {
public:
    explicit AnsweringFileChooser(QString path)
        : m_path(std::move(path))
    {}
    // The suggested name and filter are ignored; the one path is returned for every dialog.
    QCoro::Task<std::optional<QString>> chooseSaveFile(QString, QString) override
    {
        if (m_path.isEmpty())
            co_return std::nullopt;
        co_return m_path;
    }

private:
    QString m_path;
};
} // namespace

// Replaces the shared chooser for every later save dialog until the next saveAs. An empty path
// makes each of them cancel, and a relative path is refused before anything changes.
QJsonObject Inspector::saveAs(const QJsonObject& request)
{
    QString error;
    const QString path = textMember(request, "path", false, &error);
    if (!error.isEmpty())
        return failure(error);
    if (!path.isEmpty() && !QDir::isAbsolutePath(path))
        return failure(QStringLiteral("path must be absolute"));
    FileChooser::setShared(std::make_shared<AnsweringFileChooser>(path));
    return success();
}

QJsonObject Inspector::language(const QJsonObject& request)
{
    QString error;
    const QString tag = textMember(request, "tag", true, &error);
    if (!error.isEmpty())
        return failure(error);
    // Checked against languageTags(), so the error lists exactly the accepted tags.
    if (!languageTags().contains(tag))
        return failure(QStringLiteral("tag is one of %1").arg(languageTags().join(QStringLiteral(", "))));
    AppLocaleController* locales = AppLocaleController::instance();
    if (!locales)
        return failure(QStringLiteral("no language controller"));
    locales->setLocaleTag(tag);
    return success();
}
