import QtQuick
import QtQuick.Controls
import Zembrio

// The transient notice at the bottom of the window.
Rectangle {
    id: bar
    objectName: "noticeBar"
    z: 10000
    height: label.implicitHeight + 28
    radius: 10
    color: Theme.surfaceRaised
    border.color: Theme.divider
    opacity: Notices.text.length > 0 ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 200 } }

    Label {
        id: label
        objectName: "noticeText"
        anchors.fill: parent
        anchors.margins: 14
        text: Notices.text
        wrapMode: Text.Wrap
        color: Theme.textPrimary
        verticalAlignment: Text.AlignVCenter
    }
    MouseArea {
        anchors.fill: parent
        onClicked: Notices.dismiss()
    }
}
