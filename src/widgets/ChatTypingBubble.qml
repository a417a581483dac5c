import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// The assistant is typing: the avatar and three dots rising in turn. Animates only while visible.
RowLayout {
    id: typing
    spacing: 8
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTrId("chatTyping")

    // One 900 ms cycle; dot i runs a third of a cycle per index behind the first. Each dot rises by
    // up to 5 px and falls back in the first half of its cycle and rests in the second.
    property real phase: 0
    NumberAnimation on phase {
        from: 0
        to: 1
        duration: 900
        loops: Animation.Infinite
        running: typing.visible
    }

    ChatAvatar {}
    Rectangle {
        implicitWidth: dots.implicitWidth + 24
        implicitHeight: 36
        radius: Theme.radius
        color: Theme.surfaceRaised
        Row {
            id: dots
            anchors.centerIn: parent
            spacing: 5
            Repeater {
                model: 3
                delegate: Rectangle {
                    required property int index
                    readonly property real local: (typing.phase - index / 3 + 1) % 1
                    width: 7
                    height: 7
                    radius: 3.5
                    color: Theme.textSecondary
                    transform: Translate { y: local < 0.5 ? -5 * Math.sin(Math.PI * local * 2) : 0 }
                }
            }
        }
    }
}
