#pragma once

#include "pages/page_controller.h"

#include <memory>
#include <QCoroFwd>
#include <QQmlEngine>

class IntroService;

// The first-run introduction: four slides, then the start-up verification screen. Shown once per
// application version and build; skipping counts as seeing it.
class IntroPageController : public PageController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(int slideCount READ slideCount CONSTANT)
    Q_PROPERTY(bool lastSlide READ lastSlide NOTIFY indexChanged)
    // The system asks for reduced motion: the illustrations stand still.
    Q_PROPERTY(bool reduceMotion READ reduceMotion CONSTANT)
    Q_PROPERTY(int pageDurationMs READ pageDurationMs CONSTANT)
    Q_PROPERTY(int clockPeriodMs READ clockPeriodMs CONSTANT)

public:
    static constexpr int slides = 4;
    static constexpr int pagingMs = 320;
    static constexpr int illustrationPeriodMs = 8000;

    explicit IntroPageController(QObject* parent = nullptr);
    IntroPageController(std::shared_ptr<IntroService> intro, bool reduceMotion, QObject* parent = nullptr);
    ~IntroPageController() override;

    // The desktop asks for reduced motion (or ZEMBRIO_REDUCE_MOTION says so).
    static bool systemReducesMotion();

    int index() const { return m_index; }
    // Follows the slide in view (button or swipe); out-of-range values are clamped.
    void setIndex(int index);
    int slideCount() const { return slides; }
    bool lastSlide() const { return m_index == slides - 1; }
    bool reduceMotion() const { return m_reduceMotion; }
    int pageDurationMs() const { return pagingMs; }
    int clockPeriodMs() const { return illustrationPeriodMs; }

    // "Skip" and "Get started".
    Q_INVOKABLE void finish();
    QCoro::Task<void> runFinish();

Q_SIGNALS:
    void indexChanged();

private:
    std::shared_ptr<IntroService> m_intro;
    bool m_reduceMotion;
    int m_index = 0;
    bool m_finishing = false;
};
