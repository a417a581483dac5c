/*
 * Holds the stack of pages and sheets as a list model that QML draws, one row per entry, oldest at
 * row 0. Each change follows the same order: insert or remove rows, refresh CoveredRole on every
 * row, emit stackChanged. After that come the top-change signals, and only then are coroutines
 * resumed that were waiting on removed entries through pushAndWait(). Entry ids come from a
 * counter that only increases, so an id is never reused while the object lives.
 */
#include "navigation/navigator.h"

#include <QFile>

Navigator::Navigator(QObject* parent)
    : QAbstractListModel(parent)
{}

Navigator* Navigator::instance()
{
    // The QPointer becomes null if the parent application deletes the navigator.
    static QPointer<Navigator> navigator = new Navigator(qApp);
    return navigator;
}

Navigator* Navigator::create(QQmlEngine*, QJSEngine*)
{
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

namespace {
// Where the QML module's files live in the resources (the import path Qt searches by default).
constexpr auto moduleRoot = ":/qt-project.org/imports/Zembrio";
} // namespace

QUrl Navigator::mainWindowSource()
{
    return QUrl(QStringLiteral("qrc%1/app/Main.qml").arg(QLatin1String(moduleRoot)));
}

// Folders are tried in this order and the first existing file wins. "Settings" is looked up first
// as ".../Zembrio/pages/Settings.qml" and becomes a "qrc:/qt-project.org/..." URL. A type found in
// no folder gives an empty URL.
QUrl Navigator::sourceFor(const QString& type)
{
    for (const char* folder : {"pages", "sheets", "widgets", "app"}) {
        const QString path =
            QStringLiteral("%1/%2/%3.qml").arg(QLatin1String(moduleRoot), QLatin1String(folder), type);
        if (QFile::exists(path))
            return QUrl(QStringLiteral("qrc") + path);
    }
    return {};
}

int Navigator::push(const QString& type, const QVariantMap& properties, Kind kind)
{
    const int oldTop = topEntryId();
    // Pushing removes nothing, so no waiters can be released, and notifyTopChange() is enough
    // here.
    const int id = add(type, properties, kind, depth());
    notifyTopChange(oldTop);
    return id;
}

int Navigator::rowOf(int entryId) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].id == entryId)
            return i;
    return -1;
}

int Navigator::replace(int entryId, const QString& type, const QVariantMap& properties)
{
    const int row = rowOf(entryId);
    if (row < 0)
        return 0; // the caller is no longer on the stack: nothing to replace
    const int oldTop = topEntryId();
    // Only this entry goes: whatever lies above it (a renewal page over the lock screen) stays.
    const QList<CloseWaiter> waiters = remove(row, 1, {}, -1);
    const int id = add(type, properties, Kind::Page, row);
    finishChange(oldTop, waiters);
    return id;
}

int Navigator::replaceAll(const QString& type, const QVariantMap& properties)
{
    const int oldTop = topEntryId();
    // Waiters of every removed entry are resumed with an empty result.
    const QList<CloseWaiter> waiters = remove(0, depth(), {}, -1);
    const int id = add(type, properties, Kind::Page, 0);
    finishChange(oldTop, waiters);
    return id;
}

void Navigator::close(int entryId, const QVariant& result)
{
    const int row = rowOf(entryId);
    if (row < 0)
        return;
    const int oldTop = topEntryId();
    // The entry and everything above it are removed. Only the closed entry receives `result`;
    // entries above it get an empty value. With A(1), B(2), C(3), close(2, "ok") empties rows 1
    // and 2, giving C an empty value and B "ok".
    const QList<CloseWaiter> waiters = remove(row, depth() - row, result, entryId);
    finishChange(oldTop, waiters);
}

void Navigator::finishChange(int oldTop, const QList<CloseWaiter>& waiters)
{
    // Observers first, waiting callers last: a resumed caller sees the stack as it now is and may
    // change it again without interleaving with this change's notifications.
    notifyTopChange(oldTop);
    for (const CloseWaiter& waiter : waiters)
        waiter.handle.resume();
}

bool Navigator::isTop(int entryId) const
{
    return !m_entries.isEmpty() && m_entries.last().id == entryId;
}

bool Navigator::contains(int entryId) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.id == entryId; });
}

QCoro::Task<QVariant> Navigator::pushAndWait(const QString& type, const QVariantMap& properties, Kind kind)
{
    const int id = push(type, properties, kind);
    // Suspends until the entry leaves the stack. remove() writes the result for a waiter
    // registered under this id, and finishChange() resumes it.
    co_return co_await CloseAwaiter(this, id);
}

QStringList Navigator::typeNames() const
{
    QStringList names;
    for (const auto& e : m_entries)
        names << e.type;
    return names;
}

int Navigator::add(const QString& type, const QVariantMap& properties, Kind kind, int row)
{
    Entry entry{m_nextId++, type, kind, properties};
    beginInsertRows({}, row, row);
    m_entries.insert(row, entry);
    endInsertRows();
    // Coverage of every row depends on what lies above it, so an insert anywhere refreshes all
    // rows.
    refreshCovered();
    Q_EMIT stackChanged();
    return entry.id;
}

QList<Navigator::CloseWaiter> Navigator::remove(int row, int count, const QVariant& result, int resultFor)
{
    if (count <= 0)
        return {};
    const QList<Entry> removed = m_entries.mid(row, count);
    beginRemoveRows({}, row, row + count - 1);
    m_entries.remove(row, count);
    endRemoveRows();
    refreshCovered();
    Q_EMIT stackChanged();
    // The waiters are resumed by the caller once the whole change is done.
    QList<CloseWaiter> ready;
    // Goes from the top down, so entryClosed fires for the uppermost entry first.
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
        const QVariant entryResult = it->id == resultFor ? result : QVariant();
        if (auto waiter = m_waiters.take(it->id); waiter.handle) {
            *waiter.result = entryResult;
            ready << waiter;
        }
        Q_EMIT entryClosed(it->id, entryResult);
    }
    return ready;
}

void Navigator::notifyTopChange(int oldTop)
{
    const int newTop = topEntryId();
    if (oldTop == newTop)
        return;
    // A zero id is treated as no entry. The old top is told it has been covered only if it is
    // still on the stack; an old top that was removed gets entryClosed instead.
    if (oldTop && contains(oldTop))
        Q_EMIT didPushNext(oldTop);
    if (newTop)
        Q_EMIT didPopNext(newTop);
}

void Navigator::refreshCovered()
{
    // An empty stack has no rows to refresh, and emitting a range from 0 to -1 is skipped.
    if (!m_entries.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_entries.size()) - 1), {CoveredRole});
}

int Navigator::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant Navigator::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const Entry& e = m_entries[index.row()];
    switch (role) {
    case EntryIdRole:
        return e.id;
    case TypeRole:
        return e.type;
    case SourceRole:
        return sourceFor(e.type);
    case KindRole:
        return QVariant::fromValue(e.kind);
    case PropertiesRole:
        return e.properties;
    // Only a Page above hides an entry. Sheets and other kinds leave the page under them visible,
    // because it still shows behind them.
    case CoveredRole: {
        // Hidden when a full page lies above it: nothing of it can be seen.
        for (int i = index.row() + 1; i < m_entries.size(); ++i)
            if (m_entries[i].kind == Kind::Page)
                return true;
        return false;
    }
    }
    return {};
}

QHash<int, QByteArray> Navigator::roleNames() const
{
    return {{EntryIdRole, "entryId"},       {TypeRole, "type"},
            {SourceRole, "source"},         {KindRole, "kind"},
            {PropertiesRole, "properties"}, {CoveredRole, "covered"}};
}
