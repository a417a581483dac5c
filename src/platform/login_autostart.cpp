/*
 * Manages a login autostart entry as a desktop-entry file named after the application's desktop
 * file name, in a folder fixed at construction. isEnabled only tests whether that file exists.
 * setEnabled either removes the file or writes the text built by entry, whose Exec line quotes the
 * program through execWord and then adds the hidden-start argument.
 */
#include "platform/login_autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStandardPaths>

LoginAutostart::LoginAutostart(QString program, QString directory)
    : m_program(std::move(program))
    , m_directory(std::move(directory))
{
    // Empty arguments fall back here, so a default-constructed object starts this process's
    // executable from the "autostart" folder under the generic configuration location.
    if (m_program.isEmpty())
        m_program = QCoreApplication::applicationFilePath();
    if (m_directory.isEmpty())
        m_directory = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                      QStringLiteral("/autostart");
}

QString LoginAutostart::filePath() const
{
    QString id = QGuiApplication::desktopFileName();
    if (id.isEmpty())
        id = QStringLiteral("run.qimo.zembrio");
    return m_directory + QLatin1Char('/') + id + QStringLiteral(".desktop");
}

bool LoginAutostart::isEnabled() const
{
    return QFile::exists(filePath());
}

bool LoginAutostart::setEnabled(bool enabled)
{
    const QString path = filePath();
    if (!enabled)
        return !QFile::exists(path) || QFile::remove(path);
    if (!QDir().mkpath(m_directory))
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier entry as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(entry(m_program));
    return file.commit();
}

QString LoginAutostart::execWord(const QString& argument)
{
    // A word holding any of these must be quoted; inside the quotes four of them take a backslash.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString word = argument;
    // Example: "/usr/bin/app" has no reserved character and stays bare, while "/opt/my app" has a
    // space and becomes "\"/opt/my app\"".
    if (std::any_of(word.begin(), word.end(), [](QChar c) { return reserved.contains(c); })) {
        QString quoted;
        for (const QChar c : word) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        word = QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    // The Exec value is itself a string value, whose backslashes are escaped once more; a percent
    // sign would be a field code.
    word.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    word.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return word;
}

QByteArray LoginAutostart::entry(const QString& program)
{
    // The hidden argument is appended as it is, without quoting or escaping.
    const QString exec = execWord(program) + QLatin1Char(' ') + hiddenArgument;
    const QStringList lines{
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Type=Application"),
        QStringLiteral("Name=Zembrio"),
        QStringLiteral("Exec=") + exec,
        QStringLiteral("Icon=run.qimo.zembrio"),
        QStringLiteral("Terminal=false"),
        QStringLiteral("X-GNOME-Autostart-enabled=true"),
    };
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}
