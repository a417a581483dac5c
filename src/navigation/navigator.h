#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantMap>

// moc cannot parse the standard concepts header these pull in.
#ifndef Q_MOC_RUN
#include <coroutine>
#include <QCoroTask>
#endif

// The root page stack (the `navigatorKey` handle). Full-window pages, sheets and dialogs share one
// stack; a sheet or dialog sits above the page that opened it and leaves that page visible.
// The view (PageStack.qml) renders the entries; everything that changes the stack goes through here.
class Navigator : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int depth READ depth NOTIFY stackChanged)
    Q_PROPERTY(int topEntryId READ topEntryId NOTIFY stackChanged)

public:
    enum class Kind { Page, Sheet, Dialog };
    Q_ENUM(Kind)

    struct Entry {
        int id = 0;
        QString type; // the view's type name, e.g. "LockScreen"
        Kind kind = Kind::Page;
        QVariantMap properties;
    };

    enum Roles {
        EntryIdRole = Qt::UserRole + 1,
        TypeRole,
        SourceRole,
        KindRole,
        PropertiesRole,
        CoveredRole
    };

    static Navigator* instance();
    static Navigator* create(QQmlEngine*, QJSEngine*);

    // The stack is "absent" until the interface has started; callers outside any screen check this.
    bool isAttached() const { return m_attached; }
    void setAttached(bool attached) { m_attached = attached; }

    Q_INVOKABLE int push(const QString& type, const QVariantMap& properties = {},
                         Navigator::Kind kind = Kind::Page);
    // Replaces the entry `entryId` (the caller's own page) by a new page in its place; entries above
    // it stay.
    Q_INVOKABLE int replace(int entryId, const QString& type, const QVariantMap& properties = {});
    // Removes every page, sheet and dialog and shows one new page.
    Q_INVOKABLE int replaceAll(const QString& type, const QVariantMap& properties = {});
    // Closes an entry with an optional result; entries above it close too.
    Q_INVOKABLE void close(int entryId, const QVariant& result = {});
    Q_INVOKABLE bool isTop(int entryId) const;
    Q_INVOKABLE bool contains(int entryId) const;

    // Pushes an entry and completes with its result when it closes.
    QCoro::Task<QVariant> pushAndWait(const QString& type, const QVariantMap& properties, Kind kind);

    QList<Entry> entries() const { return m_entries; }
    QStringList typeNames() const;
    int depth() const { return int(m_entries.size()); }
    int topEntryId() const { return m_entries.isEmpty() ? 0 : m_entries.last().id; }

    // Where the view of a type lives.
    static QUrl sourceFor(const QString& type);
    // The main window's view.
    static QUrl mainWindowSource();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void stackChanged();
    void entryClosed(int entryId, const QVariant& result);
    // Route observation: another entry was pushed over `entryId`, or `entryId` became the top again.
    void didPushNext(int entryId);
    void didPopNext(int entryId);

private:
    // A coroutine waiting for an entry to close, and where its result goes.
    struct CloseWaiter {
        std::coroutine_handle<> handle;
        QVariant* result;
    };

    explicit Navigator(QObject* parent = nullptr);
    int rowOf(int entryId) const;
    int add(const QString& type, const QVariantMap& properties, Kind kind, int row);
    // Removes `count` entries from `row` on; returns the waiters to resume.
    QList<CloseWaiter> remove(int row, int count, const QVariant& result, int resultFor);
    void finishChange(int oldTop, const QList<CloseWaiter>& waiters);
    void notifyTopChange(int oldTop);
    void refreshCovered();
    // Has a constructor on purpose: g++ 12 destroys a brace-initialised awaiter temporary twice.
    struct CloseAwaiter {
        CloseAwaiter(Navigator* n, int id)
            : navigator(n)
            , entryId(id)
        {}
        Navigator* navigator;
        int entryId;
        QVariant result;
        bool await_ready() const { return !navigator->contains(entryId); }
        void await_suspend(std::coroutine_handle<> handle)
        {
            navigator->m_waiters.insert(entryId, {handle, &result});
        }
        QVariant await_resume() { return std::move(result); }
    };

    QList<Entry> m_entries;
    QHash<int, CloseWaiter> m_waiters;
    int m_nextId = 1;
    bool m_attached = false;
};
