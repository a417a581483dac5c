/*
 * Turns a user-agent text into os, version, brand and model. It tries the patterns in turn and
 * stops at the first that matches, then builds display strings from whichever fields were filled.
 * Platform names are normalized to fixed spellings. Apple platforms get a default brand when the
 * text names none. Each display method falls back step by step, so a partly filled result still
 * yields a label.
 */
#include "services/parsed_device.h"

#include <QRegularExpression>

namespace {
QString defaultBrand(const QString& platform)
{
    return platform == QLatin1String("ios") || platform == QLatin1String("macos") ? QStringLiteral("Apple")
                                                                                   : QString();
}

// Older Apple clients put "Version 14.2" into the details.
QString versionFromDetails(const QString& platform, const QString& details)
{
    if (platform != QLatin1String("ios") && platform != QLatin1String("macos"))
        return {};
    static const QRegularExpression version(QStringLiteral(R"(Version (\d+\.\d+(?:\.\d+)?))"));
    // captured(1) is empty when nothing matches, so a missing version leaves osVersion empty. For
    // "Version 14.2 (23C64)" it gives 14.2.
    return version.match(details).captured(1);
}

QString capitalized(QString text)
{
    // Only the first letter changes: "apple" becomes "Apple" and the rest keeps its case.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}
} // namespace

QString ParsedDevice::normalizedOs(const QString& name)
{
    const QString lower = name.toLower();
    if (lower == QLatin1String("android"))
        return QStringLiteral("Android");
    if (lower == QLatin1String("ios"))
        return QStringLiteral("iOS");
    if (lower == QLatin1String("macos"))
        return QStringLiteral("macOS");
    if (lower == QLatin1String("windows"))
        return QStringLiteral("Windows");
    if (lower == QLatin1String("linux"))
        return QStringLiteral("Linux");
    return name;
}

ParsedDevice ParsedDevice::parse(const QString& userAgent)
{
    ParsedDevice d;
    if (userAgent.isEmpty())
        return d;

    static const QRegularExpression formA(
        QStringLiteral(R"(Zembrio/[\d.]+ \(([^/;)]+)/([^;)]+); ([^/);]+)/([^)]+)\))"));
    // For "Zembrio/1.2 (ios/17.4; apple/iPhone15,2)" this gives iOS, 17.4, Apple and iPhone15,2.
    // The brand comes from the text, so defaultBrand is not used.
    if (const auto m = formA.match(userAgent); m.hasMatch()) {
        d.os = normalizedOs(m.captured(1).trimmed());
        d.osVersion = m.captured(2).trimmed();
        d.brand = capitalized(m.captured(3).trimmed());
        d.model = m.captured(4).trimmed();
        return d;
    }

    static const QRegularExpression formB(QStringLiteral(R"(Zembrio/[\d.]+ \((\w+); ([^)]+)\))"));
    if (const auto m = formB.match(userAgent); m.hasMatch()) {
        // The platform is lowercased before normalizing and before the Apple checks, so "MacOS"
        // still gets a brand and a version from the details.
        const QString platform = m.captured(1).toLower();
        d.os = normalizedOs(platform);
        d.osVersion = versionFromDetails(platform, m.captured(2));
        d.brand = defaultBrand(platform);
        return d;
    }

    // This client's own short form, sent when the operating system does not tell its version.
    static const QRegularExpression shortForm(QStringLiteral(R"(Zembrio/[\d.]+ \((\w+)\))"));
    // The older form with the platform after a space, at the end of the text.
    static const QRegularExpression formC(QStringLiteral(R"(Zembrio/[\d.]+ (\w+)\s*$)"));
    auto m = shortForm.match(userAgent);
    if (!m.hasMatch())
        m = formC.match(userAgent.trimmed());
    // With no match at all, every field stays empty and isKnown() is false.
    if (m.hasMatch()) {
        const QString platform = m.captured(1).toLower();
        d.os = normalizedOs(platform);
        d.brand = defaultBrand(platform);
    }
    return d;
}

QString ParsedDevice::displayLabel() const
{
    // Hardware comes first, then the system: brand with model ("Apple iPhone15,2"), then a lone
    // model, then os with version ("macOS 14.2"), then os alone. A brand without a model is never
    // shown.
    if (!brand.isEmpty() && !model.isEmpty())
        return brand + QLatin1Char(' ') + model;
    if (!model.isEmpty())
        return model;
    if (!os.isEmpty() && !osVersion.isEmpty())
        return os + QLatin1Char(' ') + osVersion;
    if (!os.isEmpty())
        return os;
    return QStringLiteral("Unknown Device");
}

bool ParsedDevice::isKnown() const
{
    return !os.isEmpty() || !model.isEmpty();
}

QString ParsedDevice::displayOsLine() const
{
    // Empty unless brand, model and os are all set, which is the case where displayLabel() shows
    // the hardware and not the system.
    if (brand.isEmpty() || model.isEmpty() || os.isEmpty())
        return {};
    return osVersion.isEmpty() ? os : os + QLatin1Char(' ') + osVersion;
}

QString ParsedDevice::platformIcon() const
{
    // Compared in lower case, so normalized and raw spellings map alike.
    const QString lower = os.toLower();
    if (lower == QLatin1String("android"))
        return QStringLiteral("phone");
    if (lower == QLatin1String("ios"))
        return QStringLiteral("iphone");
    if (lower == QLatin1String("macos"))
        return QStringLiteral("laptop");
    // Both desktop systems this client runs on.
    if (lower == QLatin1String("windows") || lower == QLatin1String("linux"))
        return QStringLiteral("desktop");
    return QStringLiteral("devices");
}
