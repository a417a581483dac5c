pragma Singleton
import QtQuick
import Zembrio

// The colours and sizes shared by every view.
QtObject {
    readonly property color background: "#0A0E1A"
    readonly property color surface: "#141A2B"
    readonly property color surfaceRaised: "#1C2438"
    readonly property color accent: "#4F8CFF"
    readonly property color accentSoft: "#2A3F6E"
    readonly property color success: "#3DDC97"
    readonly property color danger: "#FF5A6A"
    readonly property color warning: "#FFB74D"
    readonly property color textPrimary: "#F2F5FF"
    readonly property color textSecondary: "#9AA4BF"
    readonly property color divider: "#2A3247"
    // Text and symbols drawn on an accent fill, and the outline of the control with keyboard focus.
    readonly property color textOnAccent: "#FFFFFF"
    readonly property color focusRing: "#9CC0FF"
    readonly property int baseFontSize: 15
    readonly property int contentMaxWidth: 560
    readonly property int radius: 14
    readonly property int buttonRadius: 10

    // The desktop's text size relative to normal, clamped to 1.0–1.3; every size below follows it.
    readonly property real textScale: DesktopAppearance.textScale
    // Animations kept to what is needed to understand a change.
    readonly property bool reduceMotion: DesktopAppearance.reduceMotion
    readonly property int fontTiny: Math.round(9 * textScale)
    readonly property int fontMini: Math.round(11 * textScale)
    readonly property int fontCaption: Math.round(12 * textScale)
    readonly property int fontSmall: Math.round(13 * textScale)
    readonly property int fontBody: Math.round(baseFontSize * textScale)
    readonly property int fontLarge: Math.round(16 * textScale)
    readonly property int fontSubtitle: Math.round(17 * textScale)
    readonly property int fontEmphasis: Math.round(18 * textScale)
    readonly property int fontTitle: Math.round(20 * textScale)
    readonly property int fontIcon: Math.round(22 * textScale)
    readonly property int fontHeadline: Math.round(24 * textScale)
    readonly property int fontSymbol: Math.round(26 * textScale)
    readonly property int fontHeading: Math.round(28 * textScale)
    readonly property int fontDisplay: Math.round(32 * textScale)
    readonly property int fontBadge: Math.round(38 * textScale)
    readonly property int fontHero: Math.round(48 * textScale)
    readonly property int controlHeight: Math.round(48 * textScale)
    readonly property int chatMaxWidth: 720
    readonly property int chatAvatarSize: 32
    readonly property int chatInputMaxLines: 6
}
