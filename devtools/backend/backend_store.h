#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <stdexcept>

// A database failure inside a request: the request answers 500 and its transaction is rolled back.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The backend's SQLite database ("backend.db" in the data folder). Every statement is prepared with
// bound parameters; callers group writes in a Transaction.
class BackendStore {
public:
    BackendStore() = default;
    ~BackendStore();
    BackendStore(const BackendStore&) = delete;
    BackendStore& operator=(const BackendStore&) = delete;

    bool open(const QString& path, QString* error);

    // Runs one statement; throws StoreError on failure. Returns the number of rows changed.
    int exec(const QString& sql, const QVariantList& values = {});
    // The first row of a query, or none.
    std::optional<QVariantMap> one(const QString& sql, const QVariantList& values = {});
    QList<QVariantMap> all(const QString& sql, const QVariantList& values = {});

    QSqlDatabase& database() { return m_db; }

private:
    void migrate();
    QString m_connection;
    QSqlDatabase m_db;
};

// Rolls back unless commit() was reached, so a failed request never leaves half a record behind.
class Transaction {
public:
    explicit Transaction(BackendStore& store);
    ~Transaction();
    void commit();

private:
    BackendStore& m_store;
    bool m_done = false;
};
