/*
 * Decides whether a certificate's subject alternative names cover the host, using IP entries for
 * an address and DNS entries otherwise. Both sides are brought to lower-case ASCII form without a
 * trailing dot before they are compared.
 */
#include "services/tls_peer_name.h"

#include <algorithm>
#include <QHostAddress>
#include <QUrl>

namespace TlsPeerName {
namespace {
QString canonicalName(const QString& name)
{
    // IDN names become their ASCII form, so the Unicode and ASCII spellings compare equal.
    // "Example.COM." becomes "example.com".
    QString ace = QString::fromLatin1(QUrl::toAce(name)).toLower();
    if (ace.endsWith(QLatin1Char('.')))
        ace.chop(1);
    return ace;
}

bool dnsNameMatches(const QString& pattern, const QString& host)
{
    const QString name = canonicalName(pattern);
    if (name.isEmpty() || host.isEmpty())
        return false;
    if (!name.startsWith(QLatin1String("*.")))
        return name == host;
    // "*.example.com" stands for exactly one whole label in front of "example.com", which must itself
    // have at least two labels.
    const QString suffix = name.mid(2);
    const qsizetype dot = host.indexOf(QLatin1Char('.'));
    // "*.example.com" matches "a.example.com", but not "example.com" or "a.b.example.com". "*.com"
    // matches nothing.
    return suffix.contains(QLatin1Char('.')) && !suffix.contains(QLatin1Char('*')) && dot > 0 &&
           host.mid(dot + 1) == suffix;
}
} // namespace

bool certificateNamesHost(const QSslCertificate& certificate, const QString& host)
{
    if (certificate.isNull() || host.isEmpty())
        return false;
    const auto names = certificate.subjectAlternativeNames();
    const QHostAddress address(host);
    // An address host is compared only with IP entries and never with DNS names.
    if (!address.isNull()) {
        const QStringList addresses = names.values(QSsl::IpAddressEntry);
        return std::any_of(addresses.cbegin(), addresses.cend(),
                           [&](const QString& entry) { return QHostAddress(entry) == address; });
    }
    const QString wanted = canonicalName(host);
    const QStringList dnsNames = names.values(QSsl::DnsEntry);
    return std::any_of(dnsNames.cbegin(), dnsNames.cend(),
                       [&](const QString& entry) { return dnsNameMatches(entry, wanted); });
}
} // namespace TlsPeerName
