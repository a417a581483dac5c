#pragma once

#include <QCoreApplication>
#include <QGuiApplication>

// The running QGuiApplication, or null in a process without one (a plain QCoreApplication in tools
// and tests). `qGuiApp` casts whatever application object exists, so it cannot tell.
inline QGuiApplication* guiApplication()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}
