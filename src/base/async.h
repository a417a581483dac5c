#pragma once

#include <QCoroTask>
#include <QString>

// Runs a task without waiting for it. The task is kept alive until it ends; a failure that escapes it
// is logged with `what`, never dropped silently.
void startDetached(QCoro::Task<> task, const QString& what);

// How many detached tasks have not ended yet. A test waits for zero before its fixture goes away, so
// no suspended frame outlives what it points at.
int detachedTasksRunning();

// Resolves after `ms` milliseconds on the event loop, without blocking it.
QCoro::Task<> sleepFor(int ms);
