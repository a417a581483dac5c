#include "core_log.h"

#include <QRegularExpression>
#include <QTextStream>

void coreLog(const QString& line)
{
    QTextStream(stderr) << "[core] " << line << Qt::endl;
}

QString redactIdentities(const QString& text)
{
    static const QRegularExpression identity(
        QStringLiteral("[0-9a-fA-F]{8}-?[0-9a-fA-F]{4}-?[0-9a-fA-F]{4}-?[0-9a-fA-F]{4}-?[0-9a-fA-F]{12}"));
    QString out = text;
    out.replace(identity, QStringLiteral("<id>"));
    return out;
}
