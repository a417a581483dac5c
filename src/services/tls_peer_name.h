#pragma once

#include <QSslCertificate>
#include <QString>

// Whether a server certificate is for the address we meant to reach. The platform's check also takes
// a name found only in the certificate's common name; browsers have long refused that, and so do
// the AI server connections: the address must be among the subject alternative names.
namespace TlsPeerName {
// True when `host` is one of the certificate's subject alternative names: an IP address equal to it,
// or a DNS name equal to it (letter case aside) or matching a wildcard in the first label only.
bool certificateNamesHost(const QSslCertificate& certificate, const QString& host);
} // namespace TlsPeerName
