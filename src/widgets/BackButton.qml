import QtQuick
import Zembrio

// The arrow that leaves a screen; it points the other way when the interface reads right to left.
IconButton {
    text: LayoutMirroring.enabled ? "\u2192" : "\u2190"
    label: qsTrId("verifyBack")
}
