#pragma once

#include <QString>

// The application's version and build number, and the operating system it runs on.
namespace AppInfo {
QString version();     // e.g. "1.0.0"
QString buildNumber(); // e.g. "27"
// "windows" on Windows, "linux" elsewhere: the texts the backend knows.
QString osName();
// The OS version text as the platform reports it; empty when unknown.
QString osVersion();
} // namespace AppInfo
