/*
 * Exposes the BrowserTab records to QML as a flat list model whose rows are m_tabs in order. Every
 * structural change is wrapped in the matching begin/end insert or remove calls and followed by
 * countChanged, so the count property and the views stay in step.
 */
#include "pages/browser_tab_model.h"

int BrowserTabModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_tabs.size());
}

QVariant BrowserTabModel::data(const QModelIndex& index, int role) const
{
    // Rows past the end give an empty variant instead of indexing out of range.
    if (!index.isValid() || index.row() >= m_tabs.size())
        return {};
    const BrowserTab& tab = m_tabs[index.row()];
    switch (role) {
    case KeyRole:
        return tab.key;
    case InitialUrlRole:
        return tab.initialUri;
    case UrlRole:
        return tab.url;
    case TitleRole:
        return tab.title;
    case LoadingRole:
        return tab.isLoading;
    case ProgressRole:
        return tab.progress;
    case ErrorRole:
        return tab.error.value_or(QString());
    case ThumbnailRole:
        // The JPEG bytes are turned into a data URL on each read, so an image element can show
        // them directly.
        return tab.thumbnail.isEmpty() ? QString()
                                       : QStringLiteral("data:image/jpeg;base64,") +
                                             QString::fromLatin1(tab.thumbnail.toBase64());
    default:
        return {};
    }
}

QHash<int, QByteArray> BrowserTabModel::roleNames() const
{
    return {{KeyRole, "tabKey"},  {InitialUrlRole, "initialUrl"}, {UrlRole, "url"},
            {TitleRole, "title"}, {LoadingRole, "loading"},       {ProgressRole, "progress"},
            {ErrorRole, "error"}, {ThumbnailRole, "thumbnail"}};
}

// Linear search by key; -1 when no tab has it.
int BrowserTabModel::indexOfKey(int key) const
{
    for (int i = 0; i < m_tabs.size(); ++i)
        if (m_tabs[i].key == key)
            return i;
    return -1;
}

void BrowserTabModel::append(const BrowserTab& tab)
{
    beginInsertRows({}, int(m_tabs.size()), int(m_tabs.size()));
    m_tabs.append(tab);
    endInsertRows();
    Q_EMIT countChanged();
}

void BrowserTabModel::removeAt(int i)
{
    // The row is not checked here; callers must pass an existing index.
    beginRemoveRows({}, i, i);
    m_tabs.removeAt(i);
    endRemoveRows();
    Q_EMIT countChanged();
}

void BrowserTabModel::replaceAt(int i, const BrowserTab& tab)
{
    // A new identity is a new web view: remove and insert, so the view is rebuilt.
    removeAt(i);
    // The insert reuses row i, so the tab keeps its place; countChanged is emitted once per step.
    beginInsertRows({}, i, i);
    m_tabs.insert(i, tab);
    endInsertRows();
    Q_EMIT countChanged();
}
