#pragma once

#include <memory>
#include <optional>
#include <QCoroTask>
#include <QString>
#include <QStringList>

// Secrets (device secret, sign-in token) in the operating system's credential store. Every failure
// of the platform store throws PlatformError; a missing entry is not a failure.
class SecureStore {
public:
    virtual ~SecureStore() = default;

    virtual QCoro::Task<std::optional<QString>> read(const QString& key) = 0;
    // True when an entry exists, even one whose value cannot be read.
    virtual QCoro::Task<bool> contains(const QString& key) = 0;
    virtual QCoro::Task<> write(const QString& key, const QString& value) = 0;
    virtual QCoro::Task<> remove(const QString& key) = 0;
    // Deletes every entry this application keeps.
    virtual QCoro::Task<> removeAll() = 0;

    // The keys the application writes; the credential store cannot list them itself.
    static const QStringList& applicationKeys();

    static SecureStore& shared();
    static void setShared(std::shared_ptr<SecureStore> store);
};

// QtKeychain, without its insecure plain-text fallback.
class KeychainSecureStore final : public SecureStore {
public:
    explicit KeychainSecureStore(const QString& service);

    QCoro::Task<std::optional<QString>> read(const QString& key) override;
    QCoro::Task<bool> contains(const QString& key) override;
    QCoro::Task<> write(const QString& key, const QString& value) override;
    QCoro::Task<> remove(const QString& key) override;
    QCoro::Task<> removeAll() override;

private:
    QString m_service;
};
