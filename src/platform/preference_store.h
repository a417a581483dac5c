#pragma once

#include <memory>
#include <QString>
#include <QVariant>

// The user's choices and per-user caches (language, switches, cached configuration). Writes that
// the platform cannot complete throw PlatformError.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    virtual QVariant value(const QString& key) const = 0; // invalid QVariant when absent
    virtual bool contains(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;
    virtual void clear() = 0;

    // The process-wide store, installed once by the start sequence (or a test).
    static PreferenceStore& shared();
    static void setShared(std::shared_ptr<PreferenceStore> store);
};

// QSettings in the platform's native format and location.
class SettingsPreferenceStore final : public PreferenceStore {
public:
    SettingsPreferenceStore();
    ~SettingsPreferenceStore() override;

    QVariant value(const QString& key) const override;
    bool contains(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    void clear() override;

private:
    void syncOrThrow();
    struct Private;
    std::unique_ptr<Private> d;
};
