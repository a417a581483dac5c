/*
 * Drives the first-run slides: keeps the index of the slide in view within the slide count and, on
 * finish, records that the introduction was seen and replaces this page with the lock screen.
 * Finishing runs as a detached coroutine behind a flag, so repeated taps start a single run.
 */
#include "pages/intro_page.h"

#include "base/async.h"
#include "base/errors.h"
#include "base/logging.h"
#include "navigation/navigator.h"
#include "navigation/routes.h"
#include "platform/desktop_appearance.h"
#include "services/intro_service.h"

#include <QCoroTask>
#include <QPointer>

IntroPageController::IntroPageController(QObject* parent)
    : IntroPageController(std::make_shared<IntroService>(), systemReducesMotion(), parent)
{}

IntroPageController::IntroPageController(std::shared_ptr<IntroService> intro, bool reduceMotion,
                                         QObject* parent)
    : PageController(parent)
    , m_intro(std::move(intro))
    , m_reduceMotion(reduceMotion)
{}

IntroPageController::~IntroPageController() = default;

bool IntroPageController::systemReducesMotion()
{
    return DesktopAppearance::instance().reduceMotion();
}

void IntroPageController::setIndex(int index)
{
    // Clamped to 0..slides-1, so with four slides 7 becomes 3 and -2 becomes 0; the signal fires
    // only when the clamped value differs.
    index = std::clamp(index, 0, slides - 1);
    if (m_index == index)
        return;
    m_index = index;
    Q_EMIT indexChanged();
}

void IntroPageController::finish()
{
    startDetached(runFinish(), QStringLiteral("Intro finish"));
}

QCoro::Task<> IntroPageController::runFinish()
{
    // Skip and Get started may both be tapped before the first finish lands.
    if (m_finishing)
        co_return;
    // No shown path resets this flag, so after one finish every later call returns at once.
    m_finishing = true;
    QPointer<IntroPageController> self(this);
    const std::shared_ptr<IntroService> intro = m_intro;
    try {
        co_await intro->markIntroSeen();
    } catch (const std::exception& e) {
        // Not recorded: the introduction shows again at the next start, which is harmless; the user
        // is not held here.
        qCWarning(lcDebug).noquote() << "Intro could not be marked as seen:" << errorText(e);
    }
    // The page is replaced whether or not recording succeeded, but only while it is still on the
    // stack.
    if (!stillShown(self))
        co_return;
    Navigator::instance()->replace(entryId(), Route::LockScreen);
}
