import QtQuick
import QtQuick.Shapes
import Zembrio

// The introduction's secure-connection illustration: a packet travelling through the tunnel under a
// shield. A file of its own so that the shapes module loads only when this slide is first shown.
Item {
    id: art
    // The introduction's clock, 0 → 1 once per period.
    property real clock: 0
    readonly property real wave: Math.sin(art.clock * 2 * Math.PI)

    // The tunnel: nodes along a line with a packet travelling through them.
    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        x: 20
        width: parent.width - 40
        height: 2
        color: Theme.divider
    }
    Repeater {
        model: 5
        delegate: Rectangle {
            required property int index
            width: 14
            height: 14
            radius: 7
            x: 20 + index * (parent.width - 54) / 4
            anchors.verticalCenter: parent.verticalCenter
            color: Theme.surfaceRaised
            border.color: Theme.accent
            border.width: 2
        }
    }
    Rectangle {
        width: 10
        height: 10
        radius: 5
        color: Theme.success
        anchors.verticalCenter: parent.verticalCenter
        x: 22 + art.clock * (parent.width - 54)
    }
    Shape {
        id: shield
        anchors.centerIn: parent
        width: 100
        height: 120
        scale: 1 + 0.03 * art.wave
        ShapePath {
            strokeColor: Theme.accent
            strokeWidth: 3
            fillColor: "#E61C2438"
            startX: 50; startY: 0
            PathLine { x: 100; y: 18 }
            PathQuad { x: 50; y: 120; controlX: 100; controlY: 90 }
            PathQuad { x: 0; y: 18; controlX: 0; controlY: 90 }
            PathLine { x: 50; y: 0 }
        }
        ShapePath {
            strokeColor: Theme.success
            strokeWidth: 5
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            startX: 30; startY: 58
            PathLine { x: 46; y: 74 }
            PathLine { x: 72; y: 44 }
        }
    }
}
