#pragma once

#include <functional>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

// Where the about sheet gets its collaborators; tests pass their own.
struct AboutSheetDependencies {
    // "{version} ({build})"; throws when the platform cannot tell.
    std::function<QCoro::Task<QString>()> versionText;
    std::function<bool(QUrl)> openUrl;
    QString companyName;
    QString supportEmail;
    QString backendBaseUrl;

    static AboutSheetDependencies standard();
};

// The about sheet: version, copyright holder, the support address and the legal pages.
class AboutSheetController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Empty while reading; see versionFailed.
    Q_PROPERTY(QString version READ version NOTIFY changed)
    Q_PROPERTY(bool versionFailed READ versionFailed NOTIFY changed)
    Q_PROPERTY(QString companyName READ companyName CONSTANT)
    Q_PROPERTY(QString supportEmail READ supportEmail CONSTANT)

public:
    explicit AboutSheetController(QObject* parent = nullptr);
    AboutSheetController(AboutSheetDependencies dependencies, QObject* parent = nullptr);
    ~AboutSheetController() override;

    // "mailto:{address}?subject={subject form-encoded}".
    static QUrl mailtoUrl(const QString& address, const QString& subject);
    static QString formatVersion(const QString& version, const QString& build);

    QString version() const { return m_version; }
    bool versionFailed() const { return m_versionFailed; }
    QString companyName() const { return m_deps.companyName; }
    QString supportEmail() const { return m_deps.supportEmail; }

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    Q_INVOKABLE void composeEmail();
    Q_INVOKABLE void openPrivacyPolicy();
    Q_INVOKABLE void openTermsOfUse();

    QCoro::Task<> readVersion();

Q_SIGNALS:
    void changed();

private:
    void openOrTell(const QUrl& url, const char* failureId);

    AboutSheetDependencies m_deps;
    bool m_open = false;
    QString m_version;
    bool m_versionFailed = false;
};
