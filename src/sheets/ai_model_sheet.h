#pragma once

#include "services/ai_model_service.h"

#include <functional>
#include <memory>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

// The model levels as the views tell them apart: AiModelLevel's values in its order, and Unknown for
// none yet.
namespace AiModelLevels {
Q_NAMESPACE
QML_ELEMENT
enum Level { Unknown = -1, Lite, Standard, Advanced };
Q_ENUM_NS(Level)

Level of(std::optional<AiModelLevel> level);
std::optional<AiModelLevel> toModelLevel(int level);
} // namespace AiModelLevels

// Where the model sheet gets its collaborators; tests pass their own.
struct AiModelSheetDependencies {
    std::function<QCoro::Task<AiModelLevel>()> currentLevel;
    std::function<QCoro::Task<>(AiModelLevel)> setLevel;

    static AiModelSheetDependencies standard();
};

// The AI model sheet: the three levels, the current one selected; a choice is saved at once and
// taken back when the backend refuses it or the AI server does not take it. In the second case the
// sheet says so under the levels, with a button that tries the same choice again.
class AiModelSheetController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    // The selected level; Unknown while none.
    Q_PROPERTY(AiModelLevels::Level selected READ selected NOTIFY changed)
    // [{level, key, cost}] in order; `key` is the level's wire text.
    Q_PROPERTY(QVariantList levels READ levels CONSTANT)
    // The choice the AI server did not take, offered again; Unknown when none.
    Q_PROPERTY(AiModelLevels::Level retryLevel READ retryLevel NOTIFY changed)

public:
    static constexpr int failureNoticeMs = 4'000;

    explicit AiModelSheetController(QObject* parent = nullptr);
    AiModelSheetController(AiModelSheetDependencies dependencies, QObject* parent = nullptr);
    ~AiModelSheetController() override;

    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    AiModelLevels::Level selected() const { return AiModelLevels::of(m_selected); }
    QVariantList levels() const;
    AiModelLevels::Level retryLevel() const { return AiModelLevels::of(m_retryLevel); }

    // The view calls this once it is shown, and `close()` when it goes.
    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    Q_INVOKABLE void choose(int level);
    // The choice the server did not take, once more.
    Q_INVOKABLE void retry();

    QCoro::Task<> load();
    QCoro::Task<> save(AiModelLevel level);

Q_SIGNALS:
    void changed();

private:
    using Deps = std::shared_ptr<const AiModelSheetDependencies>;
    using Self = QPointer<AiModelSheetController>;
    static QCoro::Task<> loadFlow(Self self, Deps deps);
    static QCoro::Task<> saveFlow(Self self, Deps deps, AiModelLevel level);

    Deps m_deps;
    bool m_open = false;
    bool m_loading = true;
    bool m_saving = false;
    std::optional<AiModelLevel> m_selected;
    std::optional<AiModelLevel> m_retryLevel;
};
