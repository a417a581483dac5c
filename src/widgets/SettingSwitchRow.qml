import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// One switch of the settings tab: its title, and a switch that shows what the controller reports
// rather than the tap (a change that could not be made springs back).
Rectangle {
    id: row
    property alias text: title.text
    property bool checked: false
    property alias switchName: control.objectName
    signal toggledTo(bool on)

    Layout.fillWidth: true
    implicitHeight: line.implicitHeight + 24
    radius: Theme.radius
    color: Theme.surfaceRaised
    border.color: Theme.divider
    border.width: 1

    RowLayout {
        id: line
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        spacing: 8
        Label {
            id: title
            Layout.fillWidth: true
            // What the switch leaves, whatever the text's length.
            Layout.preferredWidth: 1
            wrapMode: Text.Wrap
            color: Theme.textPrimary
        }
        Switch {
            id: control
            checked: row.checked
            focusPolicy: Qt.StrongFocus
            Accessible.name: title.text
            Keys.onReturnPressed: { toggle(); toggled(); }
            Keys.onEnterPressed: { toggle(); toggled(); }
            onToggled: {
                const wanted = checked;
                checked = Qt.binding(() => row.checked);
                if (TapGuard.isTopRoute(this))
                    row.toggledTo(wanted);
            }
        }
    }
}
