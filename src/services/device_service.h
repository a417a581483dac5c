#pragma once

#include "base/errors.h"
#include "services/api_clients.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class SecureStore;

// One device linked to the account. `deviceId` is the SHA-256 hex of that device's secret.
struct DeviceInfo {
    QString deviceId;
    qint64 linkedAt = 0; // seconds since 1970-01-01 UTC; 0 when unknown
    QString userAgent;
};

// The device list with the account's slots and monthly unlinks.
struct DevicesInfo {
    QList<DeviceInfo> devices;
    qint64 count = 0;
    qint64 maxDevices = 2;
    qint64 unlinkLimit = 3;
    qint64 unlinksUsedThisMonth = 0;

    // limit − used, kept within 0 … limit.
    qint64 unlinksRemaining() const;
    // Reads a reply body; throws JsonFormatError for a value of the wrong type.
    static DevicesInfo fromJson(const QByteArray& body);
};

// A refused device call. `message` is a code: the backend's, or one of the service's own below.
// Text form: "DeviceServiceException: {message}".
class DeviceServiceException : public ZembrioError {
public:
    explicit DeviceServiceException(const QString& text)
        : ZembrioError(QStringLiteral("DeviceServiceException: ") + text)
        , message(text)
    {}
    QString message;
};

// An unlink refused because this month's unlinks are used up (status 429).
class UnlinkLimitException : public DeviceServiceException {
public:
    using DeviceServiceException::DeviceServiceException;
};

// The account's linked devices: the list, unlinking this device, and the developer reset of the
// monthly unlink counter. The two POSTs prove the device with the secret from the secure store.
class DeviceService {
public:
    // The codes of the failures the service finds itself; the sheet shows the text for each.
    static inline const QString signInFirst = QStringLiteral("not_signed_in");
    static inline const QString deviceNotInitialized = QStringLiteral("device_not_initialized");
    static inline const QString genericError = QStringLiteral("request_failed");

    // Null store: the process's secure store.
    explicit DeviceService(HTTPClient client = HTTPClient(), SecureStore* store = nullptr);

    QCoro::Task<DevicesInfo> fetchDevices();
    QCoro::Task<> unlinkCurrentDevice();
    QCoro::Task<> resetUnlinkCounter();

    // How the backend names the device holding `secret`: SHA-256 of its UTF-8 bytes, lowercase hex.
    static QString deviceIdForSecret(const QString& secret);

private:
    static QString bearer();
    QCoro::Task<ApiResponse> postWithDevice(QString path);

    HTTPClient m_client;
    SecureStore* m_store;
};
