#pragma once

#include <functional>
#include <QJsonObject>
#include <QObject>
#include <QTcpServer>

class QQuickWindow;
class QTcpSocket;

// A loopback automation socket for developer builds: end-to-end tests and the screenshot tool drive
// the real program through it as a user would (find, click, type, read texts). One JSON request per
// line, one JSON reply per line; a request it cannot use gets {"ok":false,"error":...} and changes
// nothing.
//
// Commands (members besides "cmd"):
//   pages                          → pages: the root stack's type names, bottom to top
//   find name                      → found, visible, enabled, text (null for items without text)
//   click name | text              → clicks the item's centre (the exact text, else the one control
//                                    containing it)
//   type [name] text               → replaces the field's text as typing does (edit handlers fire);
//                                    without name, the field that has the keyboard focus
//   key [name] key                 → presses a key ("Return", "Escape", "Ctrl+A", ...)
//   texts                          → page, texts: what the top-most entry and the rest of the window
//                                    (notices) show, in reading order
//   property name property         → value
//   screenshot path                → a PNG of the window at the absolute path; pages: the stack it shows
//   log [since]                    → lines after line `since`, last: the number of the last line
//   notifications                  → notifications: local notifications scheduled and shown (id,
//                                    title, body, time, payload, state "scheduled" or "shown")
//   tapNotification payload        → what a user's tap on a notification with that payload does
//   push type [kind] [replaceAll]  → entryId: shows a view (kind page, sheet or dialog)
//   language tag                   → the language choice ("automatic", "en", "es", "zh_Hans", "fa", "ru")
//   window [hide] [activate] [close] → visible, active: the main window (hidden first, as into the
//                                    tray, when hide is true; asked to become the active window when
//                                    activate is true; closed as by its close button right after the
//                                    reply, when close is true)
//   saveAs path                    → from now on every save dialog is answered with this absolute
//                                    path (empty: the user cancels)
class Inspector : public QObject {
    Q_OBJECT

public:
    using WindowLookup = std::function<QQuickWindow*()>;

    // A request line longer than this ends the connection.
    static constexpr qint64 maxLineBytes = 1024 * 1024;

    // `window` finds the window to work on; by default the application's main window.
    explicit Inspector(WindowLookup window = {}, QObject* parent = nullptr);

    // Listens on 127.0.0.1 only; port 0 = any free port. Empty text on success, else why not.
    QString listen(quint16 port);
    quint16 port() const { return m_server.serverPort(); }

    // One request line in, one reply line out (without the line end).
    QByteArray handleLine(const QByteArray& line);
    QJsonObject handle(const QJsonObject& request);

private:
    void onConnection();
    void onReadyRead(QTcpSocket* socket);
    QQuickWindow* window() const;

    QJsonObject pages();
    QJsonObject find(const QJsonObject& request);
    QJsonObject click(const QJsonObject& request);
    QJsonObject type(const QJsonObject& request);
    QJsonObject key(const QJsonObject& request);
    QJsonObject texts();
    QJsonObject property(const QJsonObject& request);
    QJsonObject screenshot(const QJsonObject& request);
    QJsonObject log(const QJsonObject& request);
    QJsonObject notifications();
    QJsonObject tapNotification(const QJsonObject& request);
    QJsonObject push(const QJsonObject& request);
    QJsonObject language(const QJsonObject& request);
    QJsonObject windowState(const QJsonObject& request);
    QJsonObject saveAs(const QJsonObject& request);

    WindowLookup m_window;
    QTcpServer m_server;
};
