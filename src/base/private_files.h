#pragma once

#include <QString>

class QFileDevice;

// What this application writes (log, preferences, caches, the chat history) is for the user alone:
// files 0600 in folders 0700. On Windows the files live in the user's profile, whose access list
// already admits only the user; the calls below then change nothing.
namespace PrivateFiles {
// Creates `folder` and any missing parents; those it creates, and `folder` itself, are the user's
// alone. False when the folder cannot be created.
bool makeFolder(const QString& folder);
// Makes an existing file the user's alone.
bool restrict(const QString& path);
bool restrict(QFileDevice& file);
// Files and folders this process creates from now on start out as the user's alone (the process
// umask), for those written by libraries (SQLite's journal, web engine caches).
void restrictNewFiles();
} // namespace PrivateFiles
