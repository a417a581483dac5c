#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QSqlDatabase;

// Full-text search over the stored chat history, in the same SQLite file as the messages.
//
// An FTS5 table with the "unicode61" tokenizer (diacritics removed) indexes every message's text and
// is kept in step with the messages table by triggers, so whatever writes a message (this client, an
// older version of it) also indexes it. unicode61 splits words at spaces and punctuation and folds
// case and Latin accents, which covers English, Spanish, Russian and Persian. Chinese is written
// without spaces, so its words are not tokens there: a typed term with CJK characters is matched as a
// substring of the stored text instead (the conversation's rows are scanned for it). A trigram index
// would find longer CJK terms faster, but it needs three characters per term (most Chinese words have
// two) and it is several times larger than the text it indexes.
namespace ChatSearch {
// What the user typed that is looked at: longer input is cut, further words are ignored.
inline constexpr qsizetype maxInputChars = 256;
inline constexpr qsizetype maxTerms = 16;
// The most hits one search reports, newest first.
inline constexpr int maxHits = 1000;

struct Query {
    // The FTS5 expression for the spaced-script words (each a quoted prefix phrase, all required);
    // empty when there are none.
    QString match;
    // Terms with CJK characters, each required as a substring of the text.
    QStringList substrings;
    bool isEmpty() const { return match.isEmpty() && substrings.isEmpty(); }
};

// The typed words as a query. The user's text only ever appears inside quoted FTS5 strings or bound
// LIKE patterns, never as query syntax. Terms without a letter or a digit are dropped.
Query parse(const QString& typed);
// True when `term` has a Han, kana or Hangul character.
bool hasCjk(const QString& term);
// `term` as a LIKE pattern that matches it anywhere, its own % _ and \ taken literally (ESCAPE '\').
QString containsPattern(const QString& term);
} // namespace ChatSearch

class ChatSearchIndex {
public:
    static inline const QString tableName = QStringLiteral("messages_fts");

    // Makes sure the index and its triggers exist: a file without them (made before there was search)
    // gets them and is indexed once, in one transaction that touches no message. Returns the error
    // text, empty on success; on failure nothing was changed and the history works without search.
    static QString prepare(QSqlDatabase& db);
    // The keys (seq) of the messages of `channel` that match `query`, newest first, at most maxHits.
    // Throws ChatRepositoryException when the store cannot answer.
    static QList<qint64> search(QSqlDatabase& db, const QString& channel, const ChatSearch::Query& query);
};
