#pragma once

#include <QCoroTask>
#include <QString>

// Runs a task without waiting for it. The task is kept alive until it ends; a failure that escapes it
// is logged with `what`, never dropped silently.
void startDetached(QCoro::Task<> task, const QString& what);

// Resolves after `ms` milliseconds on the event loop, without blocking it.
QCoro::Task<> sleepFor(int ms);
