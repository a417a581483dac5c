/*
 * Keeps preferences in a QSettings file behind the PreferenceStore interface, with a process-wide
 * instance created on first use unless one was installed. Every write, removal or clear is synced
 * to disk at once and checked. On success the file's permissions are restricted again; an access
 * or format error throws PlatformError.
 */
#include "platform/preference_store.h"

#include "base/errors.h"
#include "base/private_files.h"

#include <QFileInfo>
#include <QSettings>

namespace {
std::shared_ptr<PreferenceStore>& sharedStore()
{
    static std::shared_ptr<PreferenceStore> store;
    return store;
}
} // namespace

PreferenceStore& PreferenceStore::shared()
{
    auto& store = sharedStore();
    // After setShared(nullptr), the next call creates a fresh settings store.
    if (!store)
        store = std::make_shared<SettingsPreferenceStore>();
    return *store;
}

void PreferenceStore::setShared(std::shared_ptr<PreferenceStore> store)
{
    sharedStore() = std::move(store);
}

struct SettingsPreferenceStore::Private {
    QSettings settings;
};

SettingsPreferenceStore::SettingsPreferenceStore()
    : d(std::make_unique<Private>())
{
    // The file is written beside a lock file in this folder: both the user's alone.
    PrivateFiles::makeFolder(QFileInfo(d->settings.fileName()).path());
}
SettingsPreferenceStore::~SettingsPreferenceStore() = default;

QVariant SettingsPreferenceStore::value(const QString& key) const
{
    return d->settings.value(key);
}

bool SettingsPreferenceStore::contains(const QString& key) const
{
    return d->settings.contains(key);
}

void SettingsPreferenceStore::setValue(const QString& key, const QVariant& value)
{
    d->settings.setValue(key, value);
    syncOrThrow();
}

void SettingsPreferenceStore::remove(const QString& key)
{
    d->settings.remove(key);
    syncOrThrow();
}

void SettingsPreferenceStore::clear()
{
    d->settings.clear();
    syncOrThrow();
}

void SettingsPreferenceStore::syncOrThrow()
{
    // sync writes pending changes and reloads changes made meanwhile by others, so the status read
    // next reflects this write.
    d->settings.sync();
    switch (d->settings.status()) {
    case QSettings::NoError:
        // Restricting after every successful sync keeps the file the user's alone however often it
        // is rewritten.
        PrivateFiles::restrict(d->settings.fileName());
        return;
    case QSettings::AccessError:
        throw PlatformError(QStringLiteral("preferences_access"),
                            QStringLiteral("the preference file cannot be written"));
    case QSettings::FormatError:
        throw PlatformError(QStringLiteral("preferences_format"),
                            QStringLiteral("the preference file is malformed"));
    }
}
