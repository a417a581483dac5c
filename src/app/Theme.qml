pragma Singleton
import QtQuick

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
    readonly property int baseFontSize: 15
    readonly property int contentMaxWidth: 560
    readonly property int radius: 14
    readonly property int chatMaxWidth: 720
    readonly property int chatAvatarSize: 32
    readonly property int chatInputMaxLines: 6
}
