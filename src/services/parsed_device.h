#pragma once

#include <QString>

// A readable form of a device's user-agent text. Every field may be empty.
//
// Forms read, first match wins (anywhere in the text):
//   A  Zembrio/1.2 (ios/17.4; apple/iPhone15,2)     os/version; brand/model
//   B  Zembrio/1.2 (macos; Version 14.2 (23C64))     platform; details (this client: its OS version)
//   S  Zembrio/1.2 (linux)                           platform alone (this client, version unknown)
//   C  Zembrio/1.2 android                           platform after a space, at the end
struct ParsedDevice {
    QString os;
    QString osVersion;
    QString brand;
    QString model;

    static ParsedDevice parse(const QString& userAgent);

    // "Apple iPhone15,2", "iPhone15,2", "macOS 14.2", "Windows", or "Unknown Device".
    QString displayLabel() const;
    // False when displayLabel() would fall back to "Unknown Device".
    bool isKnown() const;
    // The operating system on a line of its own, only when the label names the hardware.
    QString displayOsLine() const;
    // "phone", "iphone", "laptop", "desktop" (Windows and Linux) or "devices" (generic).
    QString platformIcon() const;

    // "Android", "iOS", "macOS", "Windows", "Linux" for those names in any case; others unchanged.
    static QString normalizedOs(const QString& name);
};
