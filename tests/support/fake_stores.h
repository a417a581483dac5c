#pragma once

#include "base/errors.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"

#include <QMap>

// In-memory preference store; `failWrites` makes every write throw as a broken platform store would.
class InMemoryPreferenceStore final : public PreferenceStore {
public:
    // A missing key yields a default-constructed QVariant, not an error.
    QVariant value(const QString& key) const override { return values.value(key); }
    bool contains(const QString& key) const override { return values.contains(key); }
    void setValue(const QString& key, const QVariant& value) override
    {
        // Checked before the insert, so a failed write changes nothing a test can later read.
        throwIfFailing();
        values.insert(key, value);
    }
    void remove(const QString& key) override
    {
        throwIfFailing();
        values.remove(key);
    }
    void clear() override
    {
        throwIfFailing();
        values.clear();
    }

    QMap<QString, QVariant> values;
    bool failWrites = false;

private:
    void throwIfFailing() const
    {
        if (failWrites)
            throw PlatformError(QStringLiteral("test"), QStringLiteral("preference store fails"));
    }
};

// In-memory secure store. `unreadable` keys exist but cannot be read; `failAll` makes every
// operation throw as a store without a backend would.
class InMemorySecureStore final : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(const QString& key) override
    {
        // The exception is raised inside the coroutine, so the caller sees it when it awaits the
        // task.
        throwIfFailing();
        // Checked before `values`, so a key listed here reads as nullopt even when it also has a
        // value.
        if (unreadable.contains(key))
            co_return std::nullopt;
        if (!values.contains(key))
            co_return std::nullopt;
        co_return values.value(key);
    }
    QCoro::Task<bool> contains(const QString& key) override
    {
        throwIfFailing();
        // An unreadable key counts as present, so contains() can be true while read() gives
        // nullopt.
        co_return values.contains(key) || unreadable.contains(key);
    }
    QCoro::Task<> write(const QString& key, const QString& value) override
    {
        throwIfFailing();
        // The key is not taken out of `unreadable`, so a key listed there still cannot be read
        // after a write.
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(const QString& key) override
    {
        throwIfFailing();
        values.remove(key);
        // QStringList::removeAll drops every copy of the key, in case a test listed it more than
        // once.
        unreadable.removeAll(key);
        co_return;
    }
    QCoro::Task<> removeAll() override
    {
        throwIfFailing();
        values.clear();
        unreadable.clear();
        co_return;
    }

    QMap<QString, QString> values;
    QStringList unreadable;
    bool failAll = false;

private:
    void throwIfFailing() const
    {
        if (failAll)
            throw PlatformError(QStringLiteral("test"), QStringLiteral("secure store unavailable"));
    }
};
