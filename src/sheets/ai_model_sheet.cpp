/*
 * Loads the current AI model level when the sheet opens and saves a chosen level at once, rolling
 * the selection back if saving throws. The loading, saving, selected and retry state lives on the
 * controller. The coroutines run as static flows holding a QPointer to the controller and a shared
 * pointer to the dependencies, so they can outlive the controller and check it before touching it.
 * An "apply_failed" refusal is kept as a retry level rather than a notice, and retry replays it
 * through choose.
 */
#include "sheets/ai_model_sheet.h"

#include "base/async.h"
#include "navigation/notices.h"

#include <QPointer>
#include <QVariantMap>

AiModelSheetDependencies AiModelSheetDependencies::standard()
{
    AiModelSheetDependencies d;
    d.currentLevel = []() -> QCoro::Task<AiModelLevel> {
        co_return co_await AiModelService().currentLevel();
    };
    d.setLevel = [](AiModelLevel level) -> QCoro::Task<> { co_await AiModelService().setLevel(level); };
    return d;
}

AiModelSheetController::AiModelSheetController(QObject* parent)
    : AiModelSheetController(AiModelSheetDependencies::standard(), parent)
{}

AiModelSheetController::AiModelSheetController(AiModelSheetDependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::make_shared<const AiModelSheetDependencies>(std::move(dependencies)))
{}

AiModelSheetController::~AiModelSheetController() = default;

namespace AiModelLevels {
// The views' ints are cast straight to and from AiModelLevel, so both enums must keep the same
// numbering.
static_assert(int(AiModelLevel::lite) == Lite && int(AiModelLevel::standard) == Standard &&
              int(AiModelLevel::advanced) == Advanced);

Level of(std::optional<AiModelLevel> level)
{
    // nullopt maps to Unknown (-1).
    return level ? Level(int(*level)) : Unknown;
}

std::optional<AiModelLevel> toModelLevel(int level)
{
    // Rejects Unknown and any out-of-range int from QML, such as -1 or 3.
    if (level < Lite || level > Advanced)
        return std::nullopt;
    return AiModelLevel(level);
}
} // namespace AiModelLevels

QVariantList AiModelSheetController::levels() const
{
    QVariantList out;
    for (AiModelLevel level : {AiModelLevel::lite, AiModelLevel::standard, AiModelLevel::advanced})
        out.append(QVariantMap{{QStringLiteral("level"), int(AiModelLevels::of(level))},
                               {QStringLiteral("key"), AiModel::wire(level)},
                               {QStringLiteral("cost"), AiModel::relativeCost(level)}});
    return out;
}

void AiModelSheetController::open()
{
    if (m_open)
        return;
    m_open = true;
    startDetached(load(), QStringLiteral("[ai-model] sheet level"));
}

void AiModelSheetController::close()
{
    m_open = false;
}

QCoro::Task<> AiModelSheetController::load()
{
    // Hands over this as a QPointer and the shared dependencies, so the flow can outlive the
    // controller.
    return loadFlow(this, m_deps);
}

QCoro::Task<> AiModelSheetController::loadFlow(Self self, Deps deps)
{
    // Nothing catches a failure here: m_loading then stays true, and choose keeps ignoring input.
    const AiModelLevel level = co_await deps->currentLevel();
    if (!self || !self->m_open)
        co_return;
    // A choice made while the level was still loading stands.
    if (!self->m_selected)
        self->m_selected = level;
    self->m_loading = false;
    Q_EMIT self->changed();
}

void AiModelSheetController::choose(int level)
{
    const auto parsed = AiModelLevels::toModelLevel(level);
    // Ignored when the sheet is closed, still loading or saving, when the int is not a level, or
    // when it equals the current selection.
    if (!m_open || m_loading || m_saving || !parsed || parsed == m_selected)
        return;
    startDetached(save(*parsed), QStringLiteral("[ai-model] save level"));
}

void AiModelSheetController::retry()
{
    // Goes through choose so the same guards apply; after a rollback the selection is the previous
    // level, so the retried one differs from it.
    if (m_retryLevel)
        choose(int(AiModelLevels::of(m_retryLevel)));
}

QCoro::Task<> AiModelSheetController::save(AiModelLevel level)
{
    return saveFlow(this, m_deps, level);
}

QCoro::Task<> AiModelSheetController::saveFlow(Self self, Deps deps, AiModelLevel level)
{
    // Before the first await the controller is still alive, so self is used unchecked here. The
    // selection switches before the call, so the view shows the choice at once.
    const std::optional<AiModelLevel> previous = self->m_selected;
    self->m_selected = level;
    // Clearing the retry level hides the retry offer while the new save runs.
    self->m_retryLevel.reset();
    self->m_saving = true;
    Q_EMIT self->changed();
    try {
        co_await deps->setLevel(level);
    } catch (const std::exception& e) {
        if (self && self->m_open) {
            // The level that holds is the one before.
            self->m_selected = previous;
            const auto* refused = dynamic_cast<const AiModelException*>(&e);
            // Any other failure gives a 4-second notice instead.
            if (refused && refused->code == QLatin1String("apply_failed"))
                self->m_retryLevel = level;
            else
                Notices::instance()->show(qtTrId("aiModelUpdateFailed"), failureNoticeMs);
        }
    }
    if (!self || !self->m_open)
        co_return;
    // Reached after a success or after a failure handled above.
    self->m_saving = false;
    Q_EMIT self->changed();
}
