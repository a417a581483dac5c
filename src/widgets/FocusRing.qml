import QtQuick
import Zembrio

// The outline drawn around a control that has keyboard focus. Place it inside the control's
// background; it stays hidden for focus that came from the mouse.
Rectangle {
    property Item target
    anchors.fill: parent
    anchors.margins: -3
    radius: 6
    color: "transparent"
    border.width: 2
    border.color: Theme.focusRing
    visible: target !== null && target.visualFocus === true
}
