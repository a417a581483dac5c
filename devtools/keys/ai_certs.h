#pragma once

#include <optional>
#include <QByteArray>
#include <QString>

// Certificates for the stand-ins' TLS servers (the AI server, the VLESS server): a private CA (the
// client or the core trusts exactly this one) and server certificates it issues for one IP address or
// host name. Keys are ECDSA P-256; everything is PEM.
namespace AiCerts {

struct KeyAndCert {
    QByteArray keyPem;
    QByteArray certPem;
};

// A new self-signed CA valid for `days` days.
std::optional<KeyAndCert> makeCa(const QString& commonName, int days, QString* error);

// The CA certificate for an existing CA key (the same key gives a certificate of the same subject).
std::optional<QByteArray> caCertForKey(const QByteArray& caKeyPem, const QString& commonName, int days,
                                       QString* error);

// A server certificate for `ip` (an IP address or a host name; subject alternative name and common
// name), signed by the CA. A negative `days` gives a certificate that expired |days| days ago. Without
// `withAltName` the name is in the common name only, as in certificates a client must refuse.
std::optional<KeyAndCert> issueServerCert(const KeyAndCert& ca, const QString& ip, int days, QString* error,
                                          bool withAltName = true);

// Diffie-Hellman parameters (the standard ffdhe2048 group) in PEM, so a TLS server need not make its own.
QString dhParameters(QString* error);

} // namespace AiCerts
