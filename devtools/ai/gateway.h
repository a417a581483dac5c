#pragma once

#include "http_server.h"

#include <memory>
#include <QHash>
#include <QSqlDatabase>
#include <QString>

// The AI server's gateway on port 18800: HTTPS with the server's certificate, callers authorised by the
// bearer credential the backend stand-in issued for a server at this address. It records skill
// installations and the applied model level in the backend stand-in's database, where the backend's
// installed list picks them up: a skill is "installing" until its delay has passed, then "installed"
// (or "error" with `last_error` for a skill told to fail).
class Gateway {
public:
    static constexpr quint16 port = 18800;

    struct Options {
        QString address;   // ours: only servers at this address are ours
        QString backendDb; // the backend stand-in's database file
        int installDelayMs = 3000;
        int replyDelayMs = 0;                  // every answer that late (a gateway that hangs)
        QHash<QString, QString> failingSkills; // skill id -> the error the server reports
    };

    explicit Gateway(Options options);
    ~Gateway();

    bool start(const QSslCertificate& certificate, const QSslKey& key, QString* error);
    HttpResponse handle(const HttpRequest& request);

private:
    // The account whose server at our address holds `token`; -1 when none.
    qint64 accountFor(const QByteArray& authorization, QString* error);
    bool openDatabase(QString* error);
    HttpResponse install(qint64 account, const QJsonObject& body);
    HttpResponse modelLevel(qint64 account, const QJsonObject& body);

    Options m_options;
    QString m_connection;
    QSqlDatabase m_db;
    std::unique_ptr<HttpServer> m_server;
};
