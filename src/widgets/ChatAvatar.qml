import QtQuick
import Zembrio

// The assistant's round avatar: a drawn mark rather than a word, so that it fits the circle in every
// language.
Rectangle {
    implicitWidth: Theme.chatAvatarSize
    implicitHeight: Theme.chatAvatarSize
    width: implicitWidth
    height: implicitHeight
    radius: width / 2
    color: Theme.accentSoft
    Accessible.ignored: true
    LineIcon {
        anchors.centerIn: parent
        width: Math.round(parent.width * 0.55)
        height: width
        shape: LineIcon.Sparkle
        color: Theme.accent
    }
}
