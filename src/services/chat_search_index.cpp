#include "services/chat_search_index.h"

#include "services/chat_repository.h"

#include <algorithm>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {
const QString kInsertTrigger = QStringLiteral("messages_fts_insert");
const QString kDeleteTrigger = QStringLiteral("messages_fts_delete");
const QString kUpdateTrigger = QStringLiteral("messages_fts_update");

// The index reads the text from the messages table itself (external content): nothing is stored
// twice. The triggers hand it exactly the text it indexed when a row goes, as FTS5 requires. Hits are
// shown newest first, never ranked, so the per-row token counts ranking needs are not kept.
const QStringList kSchema = {
    QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS messages_fts USING fts5(text, content='messages', "
                   "content_rowid='seq', columnsize=0, tokenize='unicode61 remove_diacritics 2')"),
    QStringLiteral("CREATE TRIGGER IF NOT EXISTS messages_fts_insert AFTER INSERT ON messages BEGIN "
                   "INSERT INTO messages_fts (rowid, text) VALUES (new.seq, new.text); END"),
    QStringLiteral(
        "CREATE TRIGGER IF NOT EXISTS messages_fts_delete AFTER DELETE ON messages BEGIN "
        "INSERT INTO messages_fts (messages_fts, rowid, text) VALUES ('delete', old.seq, old.text); "
        "END"),
    QStringLiteral(
        "CREATE TRIGGER IF NOT EXISTS messages_fts_update AFTER UPDATE ON messages BEGIN "
        "INSERT INTO messages_fts (messages_fts, rowid, text) VALUES ('delete', old.seq, old.text); "
        "INSERT INTO messages_fts (rowid, text) VALUES (new.seq, new.text); END"),
};

bool isCjk(char32_t code)
{
    switch (QChar::script(code)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo:
        return true;
    default:
        return false;
    }
}

bool hasLetterOrDigit(const QString& term)
{
    const QList<uint> codes = term.toUcs4();
    return std::any_of(codes.cbegin(), codes.cend(), [](uint code) {
        return QChar::isLetterOrNumber(code) || QChar::category(code) == QChar::Other_PrivateUse;
    });
}

// One term as an FTS5 prefix phrase: inside double quotes only a double quote is special, and it is
// written twice.
QString prefixPhrase(QString term)
{
    term.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + term + QStringLiteral("\"*");
}

// Letters people write for one another without thinking of them as different, which the tokenizer
// does not fold: Russian е and ё, and the Arabic and Persian forms of yeh and kaf (the keyboard
// decides which one is typed).
const QList<QStringList> kSameLetters = {
    {QStringLiteral("\u0435"), QStringLiteral("\u0451")},                           // е ё
    {QStringLiteral("\u06cc"), QStringLiteral("\u064a"), QStringLiteral("\u0649")}, // ی ي ى
    {QStringLiteral("\u06a9"), QStringLiteral("\u0643")},                           // ک ك
};
constexpr qsizetype kMaxSpellings = 16;

// The term with each such letter in each of its forms (while there are at most kMaxSpellings in
// all; further letters stay as typed), as one FTS5 expression.
QString termExpression(const QString& term)
{
    QStringList spellings{QString()};
    for (const QChar c : term) {
        QStringList forms{QString(c)};
        for (const QStringList& same : kSameLetters)
            if (same.contains(QString(c).toLower()))
                forms = same;
        if (spellings.size() * forms.size() > kMaxSpellings)
            forms = QStringList{QString(c)};
        QStringList longer;
        for (const QString& start : std::as_const(spellings))
            for (const QString& form : std::as_const(forms))
                longer << start + form;
        spellings = longer;
    }
    if (spellings.size() == 1)
        return prefixPhrase(term);
    QStringList phrases;
    for (const QString& spelling : std::as_const(spellings))
        phrases << prefixPhrase(spelling);
    return QLatin1Char('(') + phrases.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

int presentObjects(QSqlDatabase& db)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN (?, ?, ?, ?)"));
    for (const QString& name : {ChatSearchIndex::tableName, kInsertTrigger, kDeleteTrigger, kUpdateTrigger})
        query.addBindValue(name);
    if (!query.exec() || !query.next())
        return -1;
    return query.value(0).toInt();
}
} // namespace

namespace ChatSearch {

bool hasCjk(const QString& term)
{
    const QList<uint> codes = term.toUcs4();
    return std::any_of(codes.cbegin(), codes.cend(), [](uint code) { return isCjk(code); });
}

QString containsPattern(const QString& term)
{
    QString escaped;
    escaped.reserve(term.size() + 2);
    escaped += QLatin1Char('%');
    for (const QChar c : term) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    escaped += QLatin1Char('%');
    return escaped;
}

Query parse(const QString& typed)
{
    QString input = typed.left(maxInputChars);
    // Never half of a surrogate pair at the cut.
    if (!input.isEmpty() && input.back().isHighSurrogate())
        input.chop(1);
    const QStringList words = input.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    Query query;
    QStringList phrases;
    for (const QString& word : words) {
        if (phrases.size() + query.substrings.size() == maxTerms)
            break;
        if (!hasLetterOrDigit(word))
            continue;
        if (hasCjk(word)) {
            if (!query.substrings.contains(word))
                query.substrings << word;
        } else {
            const QString phrase = termExpression(word);
            if (!phrases.contains(phrase))
                phrases << phrase;
        }
    }
    query.match = phrases.join(QStringLiteral(" AND "));
    return query;
}

} // namespace ChatSearch

QString ChatSearchIndex::prepare(QSqlDatabase& db)
{
    const int present = presentObjects(db);
    if (present < 0)
        return db.lastError().text();
    if (present == 4)
        return {};
    // Built once, whole or not at all: a failure rolls back to the file as it was.
    if (!db.transaction())
        return db.lastError().text();
    QStringList statements = kSchema;
    // Reads every stored text back into the index; rows themselves are only read.
    statements << QStringLiteral("INSERT INTO messages_fts (messages_fts) VALUES ('rebuild')");
    for (const QString& sql : std::as_const(statements)) {
        QSqlQuery query(db);
        if (!query.exec(sql)) {
            const QString error = query.lastError().text();
            query.finish();
            db.rollback();
            return error;
        }
    }
    if (!db.commit()) {
        const QString error = db.lastError().text();
        db.rollback();
        return error;
    }
    return {};
}

QList<qint64> ChatSearchIndex::search(QSqlDatabase& db, const QString& channel,
                                      const ChatSearch::Query& query)
{
    QList<qint64> keys;
    if (query.isEmpty())
        return keys;
    // With words, the index drives: newest first straight from it, each hit's row looked up by key,
    // stopping at maxHits. With CJK terms only, the conversation's rows are read newest first.
    QString sql =
        query.match.isEmpty()
            ? QStringLiteral("SELECT seq FROM messages NOT INDEXED WHERE channel = ?")
            : QStringLiteral("SELECT f.rowid FROM messages_fts f JOIN messages m ON m.seq = f.rowid "
                             "WHERE messages_fts MATCH ? AND m.channel = ?");
    for (qsizetype i = 0; i < query.substrings.size(); ++i)
        sql += query.match.isEmpty() ? QStringLiteral(" AND text LIKE ? ESCAPE '\\'")
                                     : QStringLiteral(" AND m.text LIKE ? ESCAPE '\\'");
    sql += query.match.isEmpty() ? QStringLiteral(" ORDER BY seq DESC LIMIT ?")
                                 : QStringLiteral(" ORDER BY f.rowid DESC LIMIT ?");

    QSqlQuery select(db);
    select.setForwardOnly(true);
    select.prepare(sql);
    if (!query.match.isEmpty())
        select.addBindValue(query.match);
    select.addBindValue(channel);
    for (const QString& term : query.substrings)
        select.addBindValue(ChatSearch::containsPattern(term));
    select.addBindValue(ChatSearch::maxHits);
    if (!select.exec())
        throw ChatRepositoryException(select.lastError().text());
    while (select.next())
        keys << select.value(0).toLongLong();
    return keys;
}
