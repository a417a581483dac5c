#pragma once

#include <QString>
#include <QStringList>

// The diagnostic log: every message goes to the platform debug output and to a size-capped,
// rotated file in the app data folder (for support). The most recent lines are also kept in memory.
namespace LogFile {
constexpr qint64 maxFileBytes = 1024 * 1024;
constexpr int keptFiles = 3; // zembrio.log, zembrio.log.1, zembrio.log.2

// Installs the message handler; `folder` holds the log files.
void install(const QString& folder);
QString currentPath();
// Every file of the log that may exist, oldest first; empty before install().
QStringList pathsOldestFirst();

// Lines written since the start, numbered from 1: those after `since`, and the new last number.
QStringList linesSince(qint64 since, qint64* last);
} // namespace LogFile
