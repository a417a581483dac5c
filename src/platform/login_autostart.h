#pragma once

#include <QString>
#include <QStringList>

// The desktop's autostart entry that starts the application when the user logs in, hidden in the tray.
// The entry itself is the setting: it is on exactly while the file exists, so a user who removes it
// with another tool sees the switch off.
class LoginAutostart {
public:
    // What the entry passes to make the application start without its window.
    static inline const QString hiddenArgument = QStringLiteral("--start-hidden");

    // `program`: what the entry starts (empty: this process's executable); `directory`: where
    // autostart entries live (empty: the user's configuration folder's "autostart").
    explicit LoginAutostart(QString program = {}, QString directory = {});

    QString filePath() const;
    bool isEnabled() const;
    // Writes the entry whole or not at all, or removes it. False, with nothing half written, when the
    // folder cannot be written.
    bool setEnabled(bool enabled);

    // The entry's text for `program`.
    static QByteArray entry(const QString& program);
    // `argument` as one word of an Exec line, quoted and escaped where it needs to be.
    static QString execWord(const QString& argument);

private:
    QString m_program;
    QString m_directory;
};
