#pragma once

#include <QString>
#include <QUrl>

// How the browser shows an address (the address field, the tab list). An internationalised host is
// shown in Unicode only when each of its labels keeps to one script (Latin with Han and the Japanese
// or Korean scripts counts as one, as browsers have it); a label that mixes scripts, such as "аpple"
// with a Cyrillic "а", is shown as Punycode, and Punycode is never turned into such a label.
namespace AddressDisplay {
// The host in the form to show; `host` may be in Unicode or Punycode.
QString host(const QString& host);
// The whole address as text, with its host in that form.
QString text(const QUrl& url);
} // namespace AddressDisplay
