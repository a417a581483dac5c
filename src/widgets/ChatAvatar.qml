import QtQuick
import Zembrio

// The assistant's round avatar.
Rectangle {
    implicitWidth: Theme.chatAvatarSize
    implicitHeight: Theme.chatAvatarSize
    width: implicitWidth
    height: implicitHeight
    radius: width / 2
    color: Theme.accentSoft
    Accessible.ignored: true
    Text {
        anchors.centerIn: parent
        text: qsTrId("navAi")
        font.pixelSize: Theme.fontCaption
        font.bold: true
        color: Theme.accent
    }
}
