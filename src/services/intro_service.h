#pragma once

#include <QCoroTask>
#include <QString>

class PreferenceStore;

// Remembers for which application version and build the introduction was last completed or skipped,
// so that it shows once per version and build.
class IntroService {
public:
    static inline const QString seenKey = QStringLiteral("intro_seen_version");

    // The running application's "{version}+{build number}".
    static QString defaultVersionText();

    // Null store: the process-wide one; empty version text: the running application's.
    explicit IntroService(PreferenceStore* preferences = nullptr, QString versionText = {});

    QCoro::Task<bool> shouldShowIntro();
    // The same answer at once: whether the introduction was not yet seen in this version.
    bool introDue() const;
    QCoro::Task<> markIntroSeen();
    QCoro::Task<> resetIntro();

    const QString& versionText() const { return m_versionText; }

private:
    PreferenceStore& preferences() const;

    PreferenceStore* m_preferences;
    QString m_versionText;
};
