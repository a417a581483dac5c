/*
 * Keeps one process-wide text scale and reduced-motion preference in line with the desktop.
 * instance() reads environment overrides once, and an override pins its value. Otherwise the text
 * scale is read and clamped on follow(), on application font changes and each time the application
 * becomes active. Reduced motion comes from the Windows animation setting, or elsewhere from the
 * desktop portal over D-Bus: it is read once, then followed through SettingChanged, with the
 * freedesktop key preferred over GNOME's. QML receives the same object with C++ ownership.
 */
#include "platform/desktop_appearance.h"

#include "base/gui_application.h"

#include <algorithm>
#include <cmath>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QPointer>

#ifdef Q_OS_WIN
#include <QSettings>
#include <windows.h>
#else
#include <QCoroDBusPendingCall>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#endif

namespace {
// These namespace and key pairs are used both to read the portal and to match its change signals.
const QString kFreedesktopNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kReducedMotionKey = QStringLiteral("reduced-motion");
const QString kGnomeNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString kEnableAnimationsKey = QStringLiteral("enable-animations");

// The platform's text size relative to normal.
double platformTextScale()
{
#ifdef Q_OS_WIN
    // Settings › Accessibility › Text size, 100–225 (per cent).
    const QSettings accessibility(QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Accessibility"),
                                  QSettings::NativeFormat);
    bool ok = false;
    // For example, TextScaleFactor 150 gives 1.5. A missing value counts as 100 and gives 1.0, and
    // an unreadable or non-positive value also gives 1.0.
    const int percent = accessibility.value(QStringLiteral("TextScaleFactor"), 100).toInt(&ok);
    return ok && percent > 0 ? percent / 100.0 : 1.0;
#else
    // The desktop's interface font as Qt read it, against the 10 pt that desktops use by default.
    if (!guiApplication())
        return 1.0;
    // For example, a 12 pt font gives 1.2. A font sized in pixels reports -1 points and gives 1.0.
    const double points = QGuiApplication::font().pointSizeF();
    return points > 0 ? points / 10.0 : 1.0;
#endif
}

#ifdef Q_OS_WIN
// "Show animations in Windows" (client-area animation); an unreadable setting means animations on.
bool windowsReducesMotion()
{
    BOOL animations = TRUE;
    // If the call fails, animations count as on, so motion is not reduced.
    if (!SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animations, 0))
        return false;
    return animations == FALSE;
}
#else
// A portal value arrives wrapped in one or two variants depending on the method and its version.
QVariant unwrapped(QVariant value)
{
    // Up to four layers are removed, for example a QDBusVariant whose content is a QDBusArgument
    // holding a variant. Any other type ends the loop.
    for (int depth = 0; depth < 4; ++depth) {
        if (value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>())
            value = value.value<QDBusVariant>().variant();
        else if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
            const auto argument = value.value<QDBusArgument>();
            // A QDBusArgument holding something other than a variant, such as a structure, is
            // returned as it is.
            if (argument.currentType() != QDBusArgument::VariantType)
                break;
            value = qdbus_cast<QDBusVariant>(argument).variant();
        } else
            break;
    }
    return value;
}

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalSettings = QStringLiteral("org.freedesktop.portal.Settings");
#endif
} // namespace

DesktopAppearance::DesktopAppearance(Overrides overrides, QObject* parent)
    : QObject(parent)
    , m_overrides(overrides)
{
    // An overridden scale is clamped once here, and setSystemTextScale ignores all later system
    // values.
    if (m_overrides.textScale)
        m_textScale = clampTextScale(*m_overrides.textScale);
    // Filtering the application object is how font changes and activation reach eventFilter below.
    if (QGuiApplication* app = guiApplication())
        app->installEventFilter(this);
}

DesktopAppearance::~DesktopAppearance()
{
    if (QGuiApplication* app = guiApplication())
        app->removeEventFilter(this);
}

DesktopAppearance& DesktopAppearance::instance()
{
    // Created on first use and parented to the application. Both environment variables are read
    // only at that moment.
    static auto* appearance = new DesktopAppearance(
        overridesFrom(qgetenv("ZEMBRIO_REDUCE_MOTION"), qgetenv("ZEMBRIO_TEXT_SCALE")),
        QCoreApplication::instance());
    return *appearance;
}

DesktopAppearance* DesktopAppearance::create(QQmlEngine*, QJSEngine*)
{
    DesktopAppearance* appearance = &instance();
    // CppOwnership keeps the QML engine from deleting the singleton that C++ also uses.
    QJSEngine::setObjectOwnership(appearance, QJSEngine::CppOwnership);
    return appearance;
}

double DesktopAppearance::clampTextScale(double systemScale)
{
    return std::clamp(systemScale, minTextScale, maxTextScale);
}

DesktopAppearance::Overrides DesktopAppearance::overridesFrom(const QByteArray& reduceMotion,
                                                              const QByteArray& textScale)
{
    Overrides overrides;
    const QByteArray motion = reduceMotion.trimmed();
    // Only exactly "1" or "0" after trimming sets the override. Any other text, such as "yes",
    // leaves motion following the desktop.
    if (motion == "1")
        overrides.reduceMotion = true;
    else if (motion == "0")
        overrides.reduceMotion = false;
    bool ok = false;
    const double scale = textScale.trimmed().toDouble(&ok);
    // For example, "1.25" becomes the override, while "0", "-1", "abc" and "inf" leave it unset.
    if (ok && scale > 0 && std::isfinite(scale))
        overrides.textScale = scale;
    return overrides;
}

std::optional<bool> DesktopAppearance::reducedMotionFromPortal(const QString& nameSpace, const QString& key,
                                                               const QVariant& value)
{
#ifdef Q_OS_WIN
    const QVariant v = value;
#else
    const QVariant v = unwrapped(value);
#endif
    // The freedesktop value must be an int or uint: 1 means reduce, and any other number means no
    // reduction. GNOME's boolean is inverted, since false means no animations.
    if (nameSpace == kFreedesktopNamespace && key == kReducedMotionKey) {
        // 0: no preference, 1: reduce.
        if (v.metaType() != QMetaType::fromType<uint>() && v.metaType() != QMetaType::fromType<int>())
            return std::nullopt;
        return v.toUInt() == 1;
    }
    if (nameSpace == kGnomeNamespace && key == kEnableAnimationsKey) {
        if (v.metaType() != QMetaType::fromType<bool>())
            return std::nullopt;
        return !v.toBool();
    }
    return std::nullopt;
}

void DesktopAppearance::setSystemTextScale(double systemScale)
{
    if (m_overrides.textScale)
        return;
    const double scale = clampTextScale(systemScale);
    // A fuzzy comparison keeps float noise from emitting textScaleChanged.
    if (qFuzzyCompare(scale, m_textScale))
        return;
    m_textScale = scale;
    Q_EMIT textScaleChanged();
}

void DesktopAppearance::setDesktopReducesMotion(bool reduce)
{
    // The signal depends on reduceMotion() before and after, so only a change in the reported
    // value is emitted.
    const bool before = reduceMotion();
    m_desktopReducesMotion = reduce;
    if (reduceMotion() != before)
        Q_EMIT reduceMotionChanged();
}

void DesktopAppearance::readPlatformSettings()
{
    // Windows reads both settings here; elsewhere motion comes only from the portal.
    setSystemTextScale(platformTextScale());
#ifdef Q_OS_WIN
    setDesktopReducesMotion(windowsReducesMotion());
#endif
}

bool DesktopAppearance::eventFilter(QObject* watched, QEvent* event)
{
    // Re-reading on activation picks up settings changed while the application was in the
    // background. The event itself is never blocked.
    if (watched == guiApplication() && (event->type() == QEvent::ApplicationFontChange ||
                                        (event->type() == QEvent::ApplicationStateChange &&
                                         QGuiApplication::applicationState() == Qt::ApplicationActive)))
        readPlatformSettings();
    return QObject::eventFilter(watched, event);
}

QCoro::Task<> DesktopAppearance::follow()
{
    // The synchronous read comes first; the portal is consulted only when motion is not
    // overridden.
    readPlatformSettings();
#ifndef Q_OS_WIN
    if (!m_overrides.reduceMotion)
        co_await followPortal(QDBusConnection::sessionBus());
#endif
    co_return;
}

#ifndef Q_OS_WIN
QCoro::Task<> DesktopAppearance::followPortal(QDBusConnection bus)
{
    // Without a session bus nothing is followed, and the values read so far stay.
    if (!bus.isConnected())
        co_return;
    QPointer<DesktopAppearance> self(this);
    // Only a portal that runs or can be started: asking a missing one would wait for a timeout.
    QDBusMessage hasOwner = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    hasOwner << kPortalService;
    const QDBusMessage owned = co_await bus.asyncCall(hasOwner);
    // NameHasOwner true means the portal runs. Otherwise it still counts as reachable when it is
    // among the names the bus can start.
    bool reachable = owned.type() == QDBusMessage::ReplyMessage && owned.arguments().value(0).toBool();
    if (!reachable) {
        const QDBusMessage activatable = co_await bus.asyncCall(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames")));
        reachable = activatable.type() == QDBusMessage::ReplyMessage &&
                    activatable.arguments().value(0).toStringList().contains(kPortalService);
    }
    // Every later step needs the object, which may have been destroyed during the awaits.
    if (!self || !reachable)
        co_return;

    // Subscribing before the reads below lets a change that arrives during them still reach
    // onPortalSettingChanged.
    bus.connect(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"), self.data(),
                SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));

    // The freedesktop setting when the portal knows it, GNOME's otherwise.
    const std::pair<QString, QString> keys[] = {{kFreedesktopNamespace, kReducedMotionKey},
                                                {kGnomeNamespace, kEnableAnimationsKey}};
    // The freedesktop key is tried first. The first usable answer sets the value and records which
    // namespace supplied it.
    for (const auto& [nameSpace, key] : keys) {
        QDBusMessage read = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings,
                                                           QStringLiteral("Read"));
        read << nameSpace << key;
        const QDBusMessage reply = co_await bus.asyncCall(read);
        if (!self)
            co_return;
        // An error reply, such as a key the portal does not know, moves on to the next key.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            continue;
        if (const auto reduce = reducedMotionFromPortal(nameSpace, key, reply.arguments().constFirst())) {
            m_portalHasFreedesktopKey = nameSpace == kFreedesktopNamespace;
            setDesktopReducesMotion(*reduce);
            co_return;
        }
    }
}

void DesktopAppearance::onPortalSettingChanged(const QString& nameSpace, const QString& key,
                                               const QDBusVariant& value)
{
    const auto reduce = reducedMotionFromPortal(nameSpace, key, value.variant());
    if (!reduce)
        return;
    // Once the freedesktop key has been seen, GNOME's changes are ignored; until then they apply.
    if (nameSpace == kFreedesktopNamespace)
        m_portalHasFreedesktopKey = true;
    else if (m_portalHasFreedesktopKey)
        return; // the freedesktop setting speaks for the desktop
    setDesktopReducesMotion(*reduce);
}
#endif
