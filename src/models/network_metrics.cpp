/*
 * Turns the metrics the native core reports, either a JSON text or a CBOR map, into
 * NetworkMetrics. fromPlatform() decides how to decode the input and passes any object it finds to
 * fromMap(). fromMap() reads each field through readNumber(), which never throws, so only a text
 * that fails to parse produces an exception.
 */
#include "models/network_metrics.h"

#include <cmath>
#include <limits>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

NetworkMetricsFormatException::NetworkMetricsFormatException(const QString& detail)
    : ZembrioError(QStringLiteral("FormatException: %1").arg(detail))
{}

namespace {
// A missing key, a string, a bool or null all read as 0. Integers pass through unchanged.
qint64 readNumber(const QCborMap& map, QLatin1String key)
{
    const QCborValue value = map.value(key);
    if (value.isInteger())
        return value.toInteger();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // The native side could send NaN or a value beyond 64 bits; neither is a usable figure.
        if (std::isnan(d))
            return 0;
        constexpr double limit = 9223372036854774784.0; // largest double below 2^63
        // Converting a double of 2^63 or more to qint64 is undefined behaviour, so out-of-range
        // values, including ±infinity, are clamped to the limits first.
        if (d >= limit)
            return std::numeric_limits<qint64>::max();
        if (d <= -limit)
            return std::numeric_limits<qint64>::min();
        // Truncates toward zero: 2.9 becomes 2 and -2.9 becomes -2.
        return qint64(std::trunc(d));
    }
    return 0;
}
} // namespace

NetworkMetrics NetworkMetrics::fromPlatform(const QCborValue& value)
{
    if (value.isString()) {
        // Wrapped in an array so that a scalar text ("42", "null") decodes too, as any JSON does.
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson("[" + value.toString().toUtf8() + "]", &error);
        // The size check rejects a text such as "1,2", which decodes inside the brackets as two
        // elements, not as one value.
        if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
            throw NetworkMetricsFormatException(
                QStringLiteral("metrics text is not JSON: %1").arg(error.errorString()));
        const QJsonValue decoded = doc.array().first();
        // JSON that is valid but not an object, such as "42" or "null", gives the zero value
        // rather than an exception.
        if (decoded.isObject())
            return fromMap(QCborMap::fromJsonObject(decoded.toObject()));
        return zero();
    }
    if (value.isMap())
        return fromMap(value.toMap());
    return zero();
}

NetworkMetrics NetworkMetrics::fromMap(const QCborMap& map)
{
    NetworkMetrics m;
    m.uploadBytesPerSecond = readNumber(map, QLatin1String("uploadBytesPerSecond"));
    m.downloadBytesPerSecond = readNumber(map, QLatin1String("downloadBytesPerSecond"));
    m.uploadAvgBytesPerSecond10s = readNumber(map, QLatin1String("uploadAvgBytesPerSecond10s"));
    m.downloadAvgBytesPerSecond10s = readNumber(map, QLatin1String("downloadAvgBytesPerSecond10s"));
    m.totalUploadBytes = readNumber(map, QLatin1String("totalUploadBytes"));
    m.totalDownloadBytes = readNumber(map, QLatin1String("totalDownloadBytes"));
    m.totalBytes = readNumber(map, QLatin1String("totalBytes"));
    m.latestLatencyMs = readNumber(map, QLatin1String("latestLatencyMs"));
    m.avgLatencyMs10s = readNumber(map, QLatin1String("avgLatencyMs10s"));
    return m;
}

// Only the four rate fields can be replaced. A nullopt argument keeps the current value, and
// totals and latency are always copied unchanged.
NetworkMetrics NetworkMetrics::copyWith(std::optional<qint64> upload, std::optional<qint64> download,
                                        std::optional<qint64> uploadAvg,
                                        std::optional<qint64> downloadAvg) const
{
    NetworkMetrics m = *this;
    m.uploadBytesPerSecond = upload.value_or(uploadBytesPerSecond);
    m.downloadBytesPerSecond = download.value_or(downloadBytesPerSecond);
    m.uploadAvgBytesPerSecond10s = uploadAvg.value_or(uploadAvgBytesPerSecond10s);
    m.downloadAvgBytesPerSecond10s = downloadAvg.value_or(downloadAvgBytesPerSecond10s);
    return m;
}

QDebug operator<<(QDebug debug, const NetworkMetrics& m)
{
    // Restores the stream's spacing setting on return, so nospace() here does not affect the
    // caller's later output.
    QDebugStateSaver saver(debug);
    debug.nospace() << "NetworkMetrics(up=" << m.uploadBytesPerSecond << ", down=" << m.downloadBytesPerSecond
                    << ", upAvg10s=" << m.uploadAvgBytesPerSecond10s
                    << ", downAvg10s=" << m.downloadAvgBytesPerSecond10s << ", totalUp=" << m.totalUploadBytes
                    << ", totalDown=" << m.totalDownloadBytes << ", total=" << m.totalBytes
                    << ", latency=" << m.latestLatencyMs << ", latencyAvg10s=" << m.avgLatencyMs10s << ")";
    return debug;
}
