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
    , m_deps(std::move(dependencies))
{}

AiModelSheetController::~AiModelSheetController() = default;

QVariantList AiModelSheetController::levels() const
{
    QVariantList out;
    for (AiModelLevel level : {AiModelLevel::lite, AiModelLevel::standard, AiModelLevel::advanced})
        out.append(QVariantMap{{QStringLiteral("level"), AiModel::wire(level)},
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
    QPointer<AiModelSheetController> self(this);
    const AiModelLevel level = co_await m_deps.currentLevel();
    if (!self || !m_open)
        co_return;
    // A choice made while the level was still loading stands.
    if (!m_selected)
        m_selected = level;
    m_loading = false;
    Q_EMIT changed();
}

void AiModelSheetController::choose(const QString& level)
{
    const auto parsed = AiModel::parse(level);
    if (!m_open || m_loading || m_saving || !parsed || parsed == m_selected)
        return;
    startDetached(save(*parsed), QStringLiteral("[ai-model] save level"));
}

QCoro::Task<> AiModelSheetController::save(AiModelLevel level)
{
    QPointer<AiModelSheetController> self(this);
    const std::optional<AiModelLevel> previous = m_selected;
    m_selected = level;
    m_saving = true;
    Q_EMIT changed();
    try {
        co_await m_deps.setLevel(level);
    } catch (const std::exception&) {
        if (self && m_open) {
            m_selected = previous;
            Notices::instance()->show(qtTrId("aiModelUpdateFailed"), failureNoticeMs);
        }
    }
    if (!self || !m_open)
        co_return;
    m_saving = false;
    Q_EMIT changed();
}
