#pragma once

#include "pages/page_controller.h"

#include <memory>
#include <QQmlEngine>

class IntroService;

// The first page: asks once whether the introduction is due and then hands over to the introduction
// or the start-up verification screen, replacing itself.
class StartupGateController : public PageController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool pending READ pending NOTIFY pendingChanged)

public:
    explicit StartupGateController(QObject* parent = nullptr);
    ~StartupGateController() override;

    bool pending() const { return m_pending; }

Q_SIGNALS:
    void pendingChanged();

private:
    void entryIdSet() override;
    void decide();

    bool m_pending = true;
    bool m_started = false;
    std::shared_ptr<IntroService> m_intro;
};
