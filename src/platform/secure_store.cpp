/*
 * Reads, writes and deletes secrets through QtKeychain jobs under one service name. Each job lives
 * on the coroutine's frame, is started by finish() and is awaited until its finished signal.
 * Keychain error codes become PlatformError, while a missing entry yields an empty or false
 * result. The shared store is made lazily with the build's service name unless another was
 * installed first.
 */
#include "platform/secure_store.h"

#include "base/build_settings.h"
#include "base/errors.h"

#include "base/signal_wait.h"
#include <qt6keychain/keychain.h>

namespace {
std::shared_ptr<SecureStore>& sharedStore()
{
    static std::shared_ptr<SecureStore> store;
    return store;
}

PlatformError toPlatformError(const QKeychain::Job& job)
{
    // The identifier is "secure_store_" followed by the numeric QKeychain error, and the message
    // is the job's own error text.
    return PlatformError(QStringLiteral("secure_store_%1").arg(int(job.error())), job.errorString());
}

// Runs a keychain job to its end. The job is owned here and deleted afterwards.
template <typename Job> QCoro::Task<> finish(Job& job)
{
    // The job sits in the caller's frame, so auto-deletion must stay off, or the job would delete
    // itself after finishing while the caller still reads its result.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.start();
    co_await waitForSignal(&job, &QKeychain::Job::finished);
}
} // namespace

const QStringList& SecureStore::applicationKeys()
{
    static const QStringList keys{QStringLiteral("device_secret_v2"), QStringLiteral("device_secret"),
                                  QStringLiteral("auth_token")};
    return keys;
}

SecureStore& SecureStore::shared()
{
    auto& store = sharedStore();
    // Only a call that finds no installed store creates the keychain store; a later setShared
    // replaces it.
    if (!store)
        store = std::make_shared<KeychainSecureStore>(BuildSettings::current().secureStoreService);
    return *store;
}

void SecureStore::setShared(std::shared_ptr<SecureStore> store)
{
    sharedStore() = std::move(store);
}

KeychainSecureStore::KeychainSecureStore(const QString& service)
    : m_service(service)
{}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(const QString& key)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    co_await finish(job);
    if (job.error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job.error() != QKeychain::NoError)
        throw toPlatformError(job);
    co_return job.textData();
}

QCoro::Task<bool> KeychainSecureStore::contains(const QString& key)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    co_await finish(job);
    if (job.error() == QKeychain::EntryNotFound)
        co_return false;
    if (job.error() == QKeychain::NoError)
        co_return true;
    // An entry that exists but cannot be decoded still exists; a store that cannot be reached
    // at all is a failure.
    if (job.error() == QKeychain::OtherError || job.error() == QKeychain::AccessDenied)
        co_return true;
    throw toPlatformError(job);
}

QCoro::Task<> KeychainSecureStore::write(const QString& key, const QString& value)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(value);
    co_await finish(job);
    if (job.error() != QKeychain::NoError)
        throw toPlatformError(job);
}

QCoro::Task<> KeychainSecureStore::remove(const QString& key)
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    co_await finish(job);
    // Deleting an absent key counts as success, so removeAll can run over keys that were never
    // written.
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        throw toPlatformError(job);
}

QCoro::Task<> KeychainSecureStore::removeAll()
{
    // Keys are removed one at a time in list order; the first failure throws and leaves the later
    // keys in place.
    for (const QString& key : applicationKeys())
        co_await remove(key);
}
