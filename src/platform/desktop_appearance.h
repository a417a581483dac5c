#pragma once

#include <optional>
#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QVariant>

#ifndef Q_OS_WIN
#include <QDBusConnection>
#include <QDBusVariant>
#endif

// What the desktop says about how the interface should look: the text size relative to normal and
// whether animations should be kept to a minimum. Views read both through Theme; controllers read them
// here.
//
// Text scale: the platform's text size (the application font Qt takes from the desktop on Linux, the
// "make text bigger" setting on Windows), clamped so that smaller text shows at normal size and larger
// grows no further than 1.3 times; ZEMBRIO_TEXT_SCALE (a number) stands in for the platform's. Reduced
// motion: ZEMBRIO_REDUCE_MOTION=1 or 0 when set; otherwise the
// desktop's setting — on Linux the freedesktop settings portal (org.freedesktop.appearance
// reduced-motion, else GNOME's enable-animations), followed while running; on Windows the client-area
// animation setting.
class DesktopAppearance : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double textScale READ textScale NOTIFY textScaleChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)

public:
    static constexpr double minTextScale = 1.0;
    static constexpr double maxTextScale = 1.3;

    // The environment's word on each, when it gave one.
    struct Overrides {
        std::optional<bool> reduceMotion;
        std::optional<double> textScale;
    };
    explicit DesktopAppearance(Overrides overrides, QObject* parent = nullptr);
    ~DesktopAppearance() override;

    // The process-wide one, reading the environment and the desktop.
    static DesktopAppearance& instance();
    static DesktopAppearance* create(QQmlEngine*, QJSEngine*);

    static double clampTextScale(double systemScale);
    // ZEMBRIO_REDUCE_MOTION: "1" → reduce, "0" → do not, anything else (or unset) → no override.
    // ZEMBRIO_TEXT_SCALE: a positive number, else no override.
    static Overrides overridesFrom(const QByteArray& reduceMotion, const QByteArray& textScale);
    // The desktop's wish for reduced motion from one portal setting; none when the setting is not one
    // that speaks about motion or its value has an unexpected type.
    static std::optional<bool> reducedMotionFromPortal(const QString& nameSpace, const QString& key,
                                                       const QVariant& value);

    double textScale() const { return m_textScale; }
    bool reduceMotion() const { return m_overrides.reduceMotion.value_or(m_desktopReducesMotion); }

    void setSystemTextScale(double systemScale);
    void setDesktopReducesMotion(bool reduce);

    // Reads the desktop's settings once now and follows their changes: the text size through the
    // application's font changes, reduced motion through the portal (Linux) or at each activation
    // (Windows). Returns when the first reading is done.
    QCoro::Task<> follow();
#ifndef Q_OS_WIN
    QCoro::Task<> followPortal(QDBusConnection bus);
#endif

Q_SIGNALS:
    void textScaleChanged();
    void reduceMotionChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

#ifndef Q_OS_WIN
private Q_SLOTS:
    void onPortalSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);
#endif

private:
    void readPlatformSettings();

    Overrides m_overrides;
    bool m_desktopReducesMotion = false;
    double m_textScale = 1.0;
    // Which portal setting was answered: the freedesktop one wins over GNOME's once seen.
    bool m_portalHasFreedesktopKey = false;
};
