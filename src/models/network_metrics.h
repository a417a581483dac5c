#pragma once

#include "base/errors.h"

#include <optional>
#include <QCborMap>
#include <QCborValue>
#include <QString>

// The native core sent a metrics text that is not JSON.
class NetworkMetricsFormatException : public ZembrioError {
public:
    explicit NetworkMetricsFormatException(const QString& detail);
};

// Live traffic figures of the tunnel, as the native core reports them.
struct NetworkMetrics {
    qint64 uploadBytesPerSecond = 0;
    qint64 downloadBytesPerSecond = 0;
    qint64 uploadAvgBytesPerSecond10s = 0;
    qint64 downloadAvgBytesPerSecond10s = 0;
    qint64 totalUploadBytes = 0;
    qint64 totalDownloadBytes = 0;
    qint64 totalBytes = 0;
    qint64 latestLatencyMs = 0;
    qint64 avgLatencyMs10s = 0;

    static NetworkMetrics zero() { return {}; }

    // A text is decoded as JSON first (throws NetworkMetricsFormatException when it does not decode);
    // a map goes to fromMap; anything else is the zero value.
    static NetworkMetrics fromPlatform(const QCborValue& value);
    // Each field from the key of its name: integers as they are, other numbers truncated toward zero,
    // anything else 0.
    static NetworkMetrics fromMap(const QCborMap& map);

    NetworkMetrics copyWith(std::optional<qint64> uploadBytesPerSecond,
                            std::optional<qint64> downloadBytesPerSecond = std::nullopt,
                            std::optional<qint64> uploadAvgBytesPerSecond10s = std::nullopt,
                            std::optional<qint64> downloadAvgBytesPerSecond10s = std::nullopt) const;

    bool operator==(const NetworkMetrics&) const = default;
};

QDebug operator<<(QDebug debug, const NetworkMetrics& metrics);
