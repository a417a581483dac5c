#pragma once

#include <optional>
#include <QByteArray>
#include <QString>

// The encrypted server-group list as shipped, published on the mirrors and cached:
//   0..3  magic "QVSG"
//   4..7  version, unsigned 32-bit big-endian
//   8..19 AES-GCM nonce
//   20..n-17 ciphertext (may be empty)
//   n-16..n-1 AES-GCM tag
// AES-256-GCM with bytes 0..7, exactly as stored, as associated data. The plaintext is UTF-8 JSON.
namespace Crypto::ServerGroupsBlob {

inline constexpr char magic[] = "QVSG";
inline constexpr int headerSize = 8;
inline constexpr int minimumSize = 36; // header + nonce + tag

// At least the header, beginning with the magic.
bool isBlob(const QByteArray& data);
// The version of a blob (call only when isBlob is true).
quint32 version(const QByteArray& data);

struct Opened {
    quint32 version;
    QByteArray plaintext;
};

// Checks the size, splits the blob and authenticates and decrypts it with `key` (32 bytes).
// Nothing on any failure, with the reason in `error`.
std::optional<Opened> open(const QByteArray& key, const QByteArray& data, QString* error = nullptr);

// A blob of `version` holding `plaintext`, under a fresh random nonce unless `nonce` is given.
std::optional<QByteArray> seal(const QByteArray& key, quint32 version, const QByteArray& plaintext,
                               const QByteArray& nonce = {}, QString* error = nullptr);

} // namespace Crypto::ServerGroupsBlob
