/*
 * Reports the version and build number from the build configuration, and the operating system's
 * name and version.
 */
#include "platform/app_info.h"

#include "build_config.h"

#include <QSysInfo>

namespace AppInfo {
QString version()
{
    return QString::fromUtf8(BuildConfig::appVersion);
}

QString buildNumber()
{
    return QString::fromUtf8(BuildConfig::buildNumber);
}

QString osName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("windows");
#else
    return QStringLiteral("linux");
#endif
}

QString osVersion()
{
    const QString v = QSysInfo::productVersion();
    // QSysInfo reports "unknown" when it has no version, and that becomes an empty string.
    return v == QLatin1String("unknown") ? QString() : v;
}
} // namespace AppInfo
