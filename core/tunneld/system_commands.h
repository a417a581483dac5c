#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs the network tools (nft, ip, tc) the helper needs: a fixed program, an argument list and at
// most a text on standard input; never a shell, so no value can change what runs.
struct SystemCommands {
    QString nft = QStringLiteral("/usr/sbin/nft");
    QString ip = QStringLiteral("/usr/sbin/ip");
    QString tc = QStringLiteral("/usr/sbin/tc");

    struct Result {
        bool ok = false;
        QByteArray output; // standard output
        QString error;     // why it failed: its standard error or its exit
    };
    static Result run(const QString& program, const QStringList& args, const QByteArray& input = {});
};
