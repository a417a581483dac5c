#pragma once

#include <QByteArray>
#include <QString>

// Static HTML served by the backend host: home page (the direct-web probe target), legal pages, and a
// minimal search page for the browser's web-search prefix.
namespace BackendPages {
QByteArray home();
QByteArray terms();
QByteArray privacy();
QByteArray search(const QString& query);
QByteArray errorPage(int status); // HTML error body used by injected faults
} // namespace BackendPages
