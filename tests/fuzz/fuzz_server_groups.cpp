// dictionary: json
// The server-group list: any blob through the decrypter, and any text sealed under the right key
// through the reader that splits the list into one entry per group.
#include "crypto/server_groups_blob.h"
#include "fuzz_support.h"
#include "services/server_groups_service.h"
#include "support/qcoro_test.h"

#include <algorithm>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

FUZZ_INITIALISE

namespace {
// The same key seals the generated lists, opens the fuzzed blobs, and reaches the service
// hex-encoded.
const QByteArray kKey =
    QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");

// Each element becomes the compact text of a one-element array, sorted, so two lists compare equal
// when they hold the same elements in any order: [{"b":1},{"a":2}] gives [{"a":2}] then [{"b":1}].
QStringList compactElements(const QJsonArray& array)
{
    QStringList out;
    for (const QJsonValue& v : array)
        out << QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
    std::sort(out.begin(), out.end());
    return out;
}

void splitGroups(const QByteArray& json, quint32 version)
{
    // Static, so one directory serves the whole run; each input truncates and rewrites the same
    // asset file.
    static QTemporaryDir dir;
    const QString assetPath = dir.filePath(QStringLiteral("server_groups.enc"));
    // Sealing must succeed for any bytes and any version.
    const auto blob = Crypto::ServerGroupsBlob::seal(kKey, version, json);
    FUZZ_CHECK(blob.has_value());
    QFile asset(assetPath);
    FUZZ_CHECK(asset.open(QIODevice::WriteOnly | QIODevice::Truncate) && asset.write(*blob) == blob->size());
    asset.close();

    // The cache path names a file this code never creates.
    ServerGroupsService service(assetPath, dir.filePath(QStringLiteral("missing-cache.enc")), {},
                                QString::fromLatin1(kKey.toHex()));
    // init is a coroutine; awaitTask runs it to completion before the groups are read.
    awaitTask(service.init());
    const QStringList groups = service.individualGroupJsons();
    // Whatever the text, the service yields at least one entry.
    FUZZ_CHECK(!groups.isEmpty());

    const QJsonDocument doc = QJsonDocument::fromJson(service.currentJsonOrEmptyList().toUtf8());
    // Only a non-empty JSON array has elements to match the entries against.
    if (!doc.isArray() || doc.array().isEmpty())
        return;
    // One entry per group, each a one-element array holding that group unchanged.
    QStringList split;
    for (const QString& group : groups) {
        QJsonParseError error;
        const QJsonDocument one = QJsonDocument::fromJson(group.toUtf8(), &error);
        FUZZ_CHECK(error.error == QJsonParseError::NoError && one.isArray() && one.array().size() == 1);
        split << compactElements(one.array());
    }
    std::sort(split.begin(), split.end());
    // Both sides are sorted, so order is ignored, but a duplicated group must appear as often on
    // each side.
    FUZZ_CHECK(split == compactElements(doc.array()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    // The first choice picks between opening an arbitrary blob and sealing arbitrary text.
    if (in.ConsumeBool()) {
        const QByteArray blob = Fuzz::restBytes(in);
        QString error;
        const auto opened = Crypto::ServerGroupsBlob::open(kKey, blob, &error);
        // A blob that does not open must come with a reason.
        FUZZ_CHECK(opened.has_value() || !error.isEmpty());
        if (Crypto::ServerGroupsBlob::isBlob(blob))
            (void)Crypto::ServerGroupsBlob::version(blob);
    } else {
        const quint32 version = in.ConsumeIntegral<quint32>();
        splitGroups(Fuzz::restBytes(in), version);
    }
    return 0;
}
