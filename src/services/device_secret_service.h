#pragma once

#include "base/errors.h"

#include <optional>
#include <QByteArray>
#include <QCoroTask>
#include <QString>

class Clock;
class SecureStore;

// A failure of the device-secret fetch. Text form: "DeviceSecretException: {message}".
class DeviceSecretException : public ZembrioError {
public:
    explicit DeviceSecretException(const QString& message);
    QString message;
};

// The device secret: a backend-signed token that proves this installation. Fetched once, kept in the
// secure store for good, verified locally (Ed25519 signature and expiry) on every start.
class DeviceSecretService {
public:
    static inline const QString currentKey = QStringLiteral("device_secret_v2");
    static inline const QString legacyKey = QStringLiteral("device_secret");

    // Without a fetch time-out, the build setting's.
    explicit DeviceSecretService(SecureStore* store = nullptr, const Clock* clock = nullptr,
                                 std::optional<int> fetchTimeoutMs = std::nullopt);

    // "Zembrio/1.0 ({os}; {osVersion})" for the running operating system; the VPN credential request
    // sends the same text.
    static QString buildUserAgent();
    // The user agent for a given version text; an empty or unknown version gives the short form.
    static QString formatUserAgent(const QString& osVersion);
    // "windows" or "linux": the operating system as the backend knows it.
    static QString osName();

    QCoro::Task<bool> hasStoredSecret();
    // The secret, migrating a copy stored by earlier versions to the current key.
    QCoro::Task<std::optional<QString>> getStoredSecret();
    // Fetches, stores and returns a new secret; refuses while one is stored.
    QCoro::Task<QString> fetchAndSaveSecret();
    // Signature and expiry; never throws.
    QCoro::Task<bool> verifySecret(const QString& secret);
    // The synchronous core of verifySecret, with the public key given as hex text.
    bool verifySecretWithKey(const QString& secret, const QString& publicKeyHex) const;
    QCoro::Task<> clearStoredSecret();

private:
    SecureStore& store() const;
    const Clock& clock() const;

    SecureStore* m_store;
    const Clock* m_clock;
    int m_fetchTimeoutMs;
};
