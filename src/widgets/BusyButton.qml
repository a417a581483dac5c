import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// A full-width action in one colour that shows a progress indicator in place of its label while
// `busy`, and is disabled meanwhile. Return and Enter press it as Space does.
Button {
    id: button
    property bool busy: false
    property color tone: Theme.accent
    enabled: !busy
    Accessible.name: text
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: Item {
        implicitHeight: 24
        Label {
            anchors.centerIn: parent
            visible: !button.busy
            text: button.text
            font.bold: true
            color: Theme.textPrimary
        }
        BusyIndicator {
            anchors.centerIn: parent
            width: 24
            height: 24
            visible: button.busy
            running: visible && button.visible
        }
    }
    background: Rectangle {
        implicitHeight: 44
        radius: 10
        color: button.down ? Qt.darker(button.tone, 1.2) : button.tone
        opacity: button.enabled ? 1 : 0.6
        border.color: button.visualFocus ? Theme.textPrimary : "transparent"
        border.width: 2
    }
}
