/*
 * Writes diagnostic lines to standard error behind a tag held in a function-local static, so
 * setCoreLogTag changes the prefix of every later line, and masks UUID-shaped text.
 */
#include "core_log.h"

#include <QRegularExpression>
#include <QTextStream>

namespace {
QString& logTag()
{
    static QString tag = QStringLiteral("core");
    return tag;
}
} // namespace

void setCoreLogTag(const QString& tag)
{
    logTag() = tag;
}

void coreLog(const QString& line)
{
    QTextStream(stderr) << '[' << logTag() << "] " << line << Qt::endl;
}

QString redactIdentities(const QString& text)
{
    // Each dash is optional, so both the dashed 8-4-4-4-12 form and a bare run of 32 hex digits
    // match.
    static const QRegularExpression identity(
        QStringLiteral("[0-9a-fA-F]{8}-?[0-9a-fA-F]{4}-?[0-9a-fA-F]{4}-?[0-9a-fA-F]{4}-?[0-9a-fA-F]{12}"));
    QString out = text;
    out.replace(identity, QStringLiteral("<id>"));
    return out;
}
