/*
 * Makes the application's folders owner-only for reading, writing and search, and its files
 * owner-only for reading and writing. It uses Qt's permission calls and, outside Windows, the
 * process umask.
 */
#include "base/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {
constexpr QFileDevice::Permissions fileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions folderMode = fileMode | QFileDevice::ExeOwner;
} // namespace

namespace PrivateFiles {
bool makeFolder(const QString& folder)
{
    const QString leaf = QDir::cleanPath(QDir(folder).absolutePath());
    // The folders about to be created, nearest first; existing ones above are not ours to change.
    QStringList created;
    // Walks up from the leaf, collecting each missing folder, and stops at the first folder that
    // exists or at the root (a path that is its own parent).
    for (QString path = leaf; !path.isEmpty() && !QFileInfo::exists(path);) {
        created << path;
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            break;
        path = parent;
    }
    if (!QDir().mkpath(leaf))
        return false;
    // When the leaf already existed the walk collected nothing, so it is added here to get its
    // mode set too.
    if (!created.contains(leaf))
        created << leaf;
    bool ok = true;
    for (const QString& path : std::as_const(created))
        ok = QFile::setPermissions(path, folderMode) && ok;
    return ok;
}

bool restrict(const QString& path)
{
    return QFile::setPermissions(path, fileMode);
}

bool restrict(QFileDevice& file)
{
    return file.setPermissions(fileMode);
}

void restrictNewFiles()
{
#ifndef Q_OS_WIN
    ::umask(077);
#endif
}
} // namespace PrivateFiles
