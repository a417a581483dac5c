#include "backend_store.h"

#include <algorithm>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

// Each statement uses IF NOT EXISTS, so running the whole list on every open only creates missing
// tables and never changes an existing one; that is why later columns go through kAddedColumns.
static const char* const kSchema[] = {
    R"(CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value BLOB NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS accounts (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        uuid TEXT NOT NULL UNIQUE,
        email TEXT NOT NULL UNIQUE,
        password_hash TEXT NOT NULL,
        verified INTEGER NOT NULL DEFAULT 0,
        is_test_user INTEGER NOT NULL DEFAULT 0,
        session_epoch INTEGER NOT NULL DEFAULT 0,
        totp_secret TEXT,
        totp_pending_secret TEXT,
        totp_last_step INTEGER NOT NULL DEFAULT -1,
        model_level TEXT NOT NULL DEFAULT 'lite',
        user_plan TEXT NOT NULL DEFAULT 'pro',
        vless_carrier TEXT NOT NULL DEFAULT 'http2',
        speed_limit_kbps INTEGER NOT NULL DEFAULT 51200,
        max_devices INTEGER NOT NULL DEFAULT 2,
        unlink_month TEXT NOT NULL DEFAULT '',
        unlinks_used INTEGER NOT NULL DEFAULT 0,
        created_at INTEGER NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS email_codes (
        email TEXT NOT NULL,
        purpose TEXT NOT NULL,
        code_hash TEXT NOT NULL,
        expires_at INTEGER NOT NULL,
        failed_attempts INTEGER NOT NULL DEFAULT 0,
        PRIMARY KEY (email, purpose)))",
    R"(CREATE TABLE IF NOT EXISTS outbox (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        email TEXT NOT NULL,
        purpose TEXT NOT NULL,
        code TEXT NOT NULL,
        sent_at INTEGER NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS issued_devices (
        device_id TEXT PRIMARY KEY,
        user_agent TEXT NOT NULL,
        issued_at INTEGER NOT NULL,
        expires_at INTEGER NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS linked_devices (
        account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
        device_id TEXT NOT NULL,
        user_agent TEXT NOT NULL,
        linked_at INTEGER NOT NULL,
        PRIMARY KEY (account_id, device_id)))",
    R"(CREATE TABLE IF NOT EXISTS vpn_credentials (
        uuid_hex TEXT PRIMARY KEY,
        account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
        device_id TEXT NOT NULL,
        expires_at INTEGER NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS ai_servers (
        account_id INTEGER PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
        created_at INTEGER NOT NULL,
        ready_at INTEGER NOT NULL,
        public_ipv4 TEXT NOT NULL,
        gateway_admin_token TEXT NOT NULL,
        irc_port INTEGER NOT NULL,
        irc_channel TEXT NOT NULL,
        irc_overrides TEXT,
        restarts INTEGER NOT NULL DEFAULT 0,
        applied_model_level TEXT))",
    R"(CREATE TABLE IF NOT EXISTS ai_skills (
        account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
        skill_id TEXT NOT NULL,
        status TEXT NOT NULL,
        last_error TEXT,
        updated_at INTEGER NOT NULL,
        settle_at_ms INTEGER,
        outcome TEXT,
        outcome_error TEXT,
        PRIMARY KEY (account_id, skill_id)))",
    R"(CREATE TABLE IF NOT EXISTS ai_usage (
        account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
        day TEXT NOT NULL,
        cost REAL NOT NULL DEFAULT 0,
        request_count INTEGER NOT NULL DEFAULT 0,
        PRIMARY KEY (account_id, day)))",
    R"(CREATE TABLE IF NOT EXISTS push_registrations (
        device_id TEXT PRIMARY KEY,
        platform TEXT NOT NULL,
        token TEXT NOT NULL,
        updated_at INTEGER NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS support_requests (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        account_id INTEGER REFERENCES accounts(id) ON DELETE SET NULL,
        description TEXT NOT NULL,
        alternative_email TEXT NOT NULL,
        created_at INTEGER NOT NULL))",
};

BackendStore::~BackendStore()
{
    // The handle is reset before removeDatabase because Qt warns and keeps the connection while a
    // QSqlDatabase object still refers to it.
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool BackendStore::open(const QString& path, QString* error)
{
    // A random name per store keeps two stores in one process from sharing or replacing each
    // other's Qt connection.
    m_connection = QStringLiteral("devbackend-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(path);
    if (!m_db.open()) {
        *error = m_db.lastError().text();
        return false;
    }
    try {
        // These run before migrate opens its transaction. SQLite's foreign_keys is off by default
        // and holds per connection, so without it the schema's ON DELETE CASCADE and SET NULL
        // clauses do nothing.
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        migrate();
    } catch (const StoreError& e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

// Columns added after a table first shipped, so databases of earlier runs gain them.
struct AddedColumn {
    // Table and column are formatted into SQL text rather than bound, so they come only from the
    // literals below.
    const char* table;
    const char* column;
    const char* type;
};
// Each entry adds a nullable column with no default, so rows from earlier runs read NULL in it.
// accounts.totp_pending_expires_at appears only here, so new databases also get it through this
// path.
static const AddedColumn kAddedColumns[] = {
    // Written by the AI-server stand-in's gateway: the level it applied, and when and how an
    // installation it accepted settles.
    {"ai_servers", "applied_model_level", "TEXT"},
    {"ai_skills", "settle_at_ms", "INTEGER"},
    {"ai_skills", "outcome", "TEXT"},
    {"ai_skills", "outcome_error", "TEXT"},
    {"accounts", "totp_pending_expires_at", "INTEGER"},
};

void BackendStore::migrate()
{
    // This runs on every open inside one transaction, so a failure part-way leaves the schema as
    // it was and open() reports the error.
    Transaction tx(*this);
    for (const char* statement : kSchema)
        exec(QString::fromUtf8(statement));
    for (const AddedColumn& added : kAddedColumns) {
        const auto columns = all(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(added.table)));
        const bool present = std::any_of(columns.begin(), columns.end(), [&](const QVariantMap& c) {
            return c.value(QStringLiteral("name")).toString() == QLatin1String(added.column);
        });
        if (!present)
            exec(
                QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                    .arg(QLatin1String(added.table), QLatin1String(added.column), QLatin1String(added.type)));
    }
    tx.commit();
}

// Values bind positionally to the '?' placeholders in order. A prepare or execute failure throws
// StoreError carrying the driver's message, which the router answers with a 500.
static QSqlQuery run(QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(db);
    if (!query.prepare(sql))
        throw StoreError(("prepare failed: " + query.lastError().text()).toStdString());
    for (const QVariant& v : values)
        query.addBindValue(v);
    if (!query.exec())
        throw StoreError(("statement failed: " + query.lastError().text()).toStdString());
    return query;
}

int BackendStore::exec(const QString& sql, const QVariantList& values)
{
    return run(m_db, sql, values).numRowsAffected();
}

// Keys are the result's field names, so two columns with the same name, as in a join, keep only
// the later value.
static QVariantMap rowOf(const QSqlQuery& query)
{
    QVariantMap row;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        row.insert(record.fieldName(i), query.value(i));
    return row;
}

std::optional<QVariantMap> BackendStore::one(const QString& sql, const QVariantList& values)
{
    QSqlQuery query = run(m_db, sql, values);
    // Only the first row is read; any further rows are left unread.
    if (!query.next())
        return std::nullopt;
    return rowOf(query);
}

QList<QVariantMap> BackendStore::all(const QString& sql, const QVariantList& values)
{
    QSqlQuery query = run(m_db, sql, values);
    QList<QVariantMap> rows;
    while (query.next())
        rows.append(rowOf(query));
    return rows;
}

Transaction::Transaction(BackendStore& store)
    : m_store(store)
{
    // If begin fails the constructor throws, so no destructor runs and there is nothing to roll
    // back.
    if (!m_store.database().transaction())
        throw StoreError("cannot begin transaction");
}

Transaction::~Transaction()
{
    // This is reached on a normal scope exit without commit and during exception unwinding alike.
    if (!m_done)
        m_store.database().rollback();
}

void Transaction::commit()
{
    // m_done is set only after a successful commit, so a failed commit still gets the rollback in
    // the destructor.
    if (!m_store.database().commit())
        throw StoreError("commit failed");
    m_done = true;
}
