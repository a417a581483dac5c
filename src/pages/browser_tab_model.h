#pragma once

#include <optional>
#include <QAbstractListModel>
#include <QByteArray>
#include <QQmlEngine>
#include <QUrl>

// One open tab of the browser.
struct BrowserTab {
    int key = 0;     // stable identity of its web view, so switching tabs keeps every page alive
    QUrl initialUri; // what the tab was opened with
    bool viewCreated = false;
    QString url;
    QString title;
    bool canGoBack = false;
    bool canGoForward = false;
    bool isLoading = false;
    double progress = 0.0; // 0 … 1
    std::optional<QString> error;
    QByteArray thumbnail; // JPEG, empty when none
};

// The open tabs, for the views: the stack of web views and the tab sheet.
class BrowserTabModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the browser screen")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Roles {
        KeyRole = Qt::UserRole + 1,
        InitialUrlRole,
        UrlRole,
        TitleRole,
        LoadingRole,
        ProgressRole,
        ErrorRole,
        ThumbnailRole, // a data URL of the JPEG, empty when none
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<BrowserTab>& tabs() const { return m_tabs; }
    const BrowserTab& at(int i) const { return m_tabs[i]; }
    int indexOfKey(int key) const;
    void append(const BrowserTab& tab);
    void removeAt(int i);
    void replaceAt(int i, const BrowserTab& tab);
    // Changes a tab in place and tells the views.
    template <typename F> void update(int i, F&& change)
    {
        change(m_tabs[i]);
        Q_EMIT dataChanged(index(i), index(i));
    }

Q_SIGNALS:
    void countChanged();

private:
    QList<BrowserTab> m_tabs;
};
