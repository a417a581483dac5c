#pragma once

#include <QString>
#include <QStringList>

// The diagnostic log: every message goes to the platform debug output and to a size-capped,
// rotated file in the app data folder (for support). Warnings, errors and the sign-in lines also go
// to a small file of their own, so a busy log cannot push out what a support request needs. The most
// recent lines are also kept in memory.
namespace LogFile {
constexpr qint64 maxFileBytes = 2 * 1024 * 1024;
constexpr int keptFiles = 3; // zembrio.log, zembrio.log.1, zembrio.log.2
constexpr qint64 maxEventFileBytes = 512 * 1024;
constexpr int keptEventFiles = 2; // zembrio-events.log, zembrio-events.log.1

// Whether a line also goes to the events file: warnings and worse, and the sign-in lines.
bool isEvent(QtMsgType type, const char* category);

// Installs the message handler; `folder` holds the log files.
void install(const QString& folder);
QString currentPath();
QString currentEventsPath();
// Every file of the log that may exist, oldest first; empty before install().
QStringList pathsOldestFirst();

// Lines written since the start, numbered from 1: those after `since`, and the new last number.
QStringList linesSince(qint64 since, qint64* last);
} // namespace LogFile
