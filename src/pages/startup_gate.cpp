#include "pages/startup_gate.h"

#include "base/async.h"
#include "base/frame_stamps.h"
#include "base/logging.h"
#include "navigation/navigator.h"
#include "navigation/routes.h"
#include "services/intro_service.h"

#include <QPointer>

StartupGateController::StartupGateController(QObject* parent)
    : PageController(parent)
    , m_intro(std::make_shared<IntroService>())
{}

StartupGateController::~StartupGateController() = default;

void StartupGateController::entryIdSet()
{
    if (!m_started) {
        m_started = true;
        decide();
    }
}

void StartupGateController::decide()
{
    startDetached(
        [](QPointer<StartupGateController> self, std::shared_ptr<IntroService> intro) -> QCoro::Task<> {
            bool showIntro = false;
            try {
                showIntro = co_await intro->shouldShowIntro();
            } catch (const std::exception& e) {
                // Without a readable store or version the introduction is skipped: the lock screen
                // is the safe way on.
                qCWarning(lcDebug).noquote() << "Intro decision failed:" << e.what();
            }
            if (!self)
                co_return;
            self->m_pending = false;
            Q_EMIT self->pendingChanged();
            Navigator::instance()->replace(self->entryId(), showIntro ? Route::IntroPage : Route::LockScreen);
            // The first page that takes input is on screen with the next frame.
            FrameStamps::stampNextFrame(nullptr, "first-page");
        }(QPointer<StartupGateController>(this), m_intro),
        QStringLiteral("start-up gate"));
}
