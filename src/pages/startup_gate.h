#pragma once

#include <memory>
#include <QObject>
#include <QQmlEngine>

class IntroService;

// The first page: asks once whether the introduction is due and then hands over to the introduction
// or the start-up verification screen, replacing itself.
class StartupGateController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int entryId READ entryId WRITE setEntryId)
    Q_PROPERTY(bool pending READ pending NOTIFY pendingChanged)

public:
    explicit StartupGateController(QObject* parent = nullptr);
    ~StartupGateController() override;

    int entryId() const { return m_entryId; }
    void setEntryId(int id);
    bool pending() const { return m_pending; }

Q_SIGNALS:
    void pendingChanged();

private:
    void decide();

    int m_entryId = 0;
    bool m_pending = true;
    bool m_started = false;
    std::shared_ptr<IntroService> m_intro;
};
