import QtQuick
import QtQuick.Controls
import Zembrio

// The transient notice at the bottom of the window. A screen reader announces its text as an alert;
// Tab reaches it while it shows, and a press, Return, Space or Escape dismisses it.
AbstractButton {
    id: bar
    objectName: "noticeBar"
    height: label.implicitHeight + 28
    // False until made, so that the first notice fades in like every later one.
    property bool made: false
    Component.onCompleted: made = true
    opacity: made && Notices.text.length > 0 ? 1 : 0
    visible: opacity > 0
    enabled: Notices.text.length > 0
    focusPolicy: Qt.StrongFocus
    padding: 14
    Behavior on opacity { NumberAnimation { duration: Theme.reduceMotion ? 0 : 200 } }

    Accessible.role: Accessible.Button
    Accessible.name: Notices.text
    Accessible.description: qsTrId("a11yDismissNotice")
    Accessible.onPressAction: Notices.dismiss()

    Keys.onReturnPressed: Notices.dismiss()
    Keys.onEnterPressed: Notices.dismiss()
    Keys.onEscapePressed: Notices.dismiss()
    onClicked: Notices.dismiss()

    background: Rectangle {
        radius: 10
        color: Theme.surfaceRaised
        border.color: bar.visualFocus ? Theme.focusRing : Theme.divider
        border.width: bar.visualFocus ? 2 : 1
    }
    contentItem: Label {
        id: label
        objectName: "noticeText"
        text: Notices.text
        wrapMode: Text.Wrap
        color: Theme.textPrimary
        verticalAlignment: Text.AlignVCenter
        // Announced as an alert when it appears.
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }
}
