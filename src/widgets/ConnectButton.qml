import QtQuick
import QtQuick.Shapes
import Zembrio

// The large round connect button: a shield, filled while connected and outlined otherwise. While the
// tunnel is changing state it breathes (0.85 ↔ 1.0); the animation runs only while it can be seen.
Item {
    id: button
    property int connectionState: TunnelController.Disconnected
    property real diameter: 160
    property string accessibleName
    signal clicked()

    readonly property bool connected: connectionState === TunnelController.Connected
    readonly property bool pulsing: connectionState === TunnelController.Connecting
                                    || connectionState === TunnelController.Disconnecting
    readonly property bool pulseRunning: pulse.running
    property real pulseScale: 1.0

    implicitWidth: diameter
    implicitHeight: diameter
    width: diameter
    height: diameter
    scale: pulsing ? pulseScale : 1.0

    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: button.clicked()

    SequentialAnimation {
        id: pulse
        running: button.pulsing && button.visible && button.Window.visibility !== Window.Hidden
                 && button.Window.visibility !== Window.Minimized
        loops: Animation.Infinite
        NumberAnimation {
            target: button; property: "pulseScale"
            from: 1.0; to: 0.85; duration: 1800
            easing.type: Easing.InOutQuad
        }
        NumberAnimation {
            target: button; property: "pulseScale"
            from: 0.85; to: 1.0; duration: 1800
            easing.type: Easing.InOutQuad
        }
        onRunningChanged: if (!running) button.pulseScale = 1.0
    }

    Rectangle {
        id: disc
        anchors.fill: parent
        radius: width / 2
        color: button.connected ? Theme.accentSoft : Theme.surfaceRaised
        border.width: Math.max(2, button.diameter / 40)
        border.color: button.connected ? Theme.success : Theme.accent
        Behavior on color { ColorAnimation { duration: 300 } }
    }

    // The shield, drawn on a 24-unit grid and scaled to the button.
    Shape {
        id: shield
        width: 24
        height: 24
        anchors.centerIn: parent
        scale: button.diameter * 0.45 / 24
        ShapePath {
            strokeColor: button.connected ? Theme.success : Theme.textPrimary
            strokeWidth: 1.6
            fillColor: button.connected ? Theme.success : "transparent"
            joinStyle: ShapePath.RoundJoin
            capStyle: ShapePath.RoundCap
            PathSvg { path: "M 12 2 L 4 5 L 4 11 C 4 16 7.5 20.5 12 22 C 16.5 20.5 20 16 20 11 L 20 5 Z" }
        }
        ShapePath {
            // The check inside the filled shield.
            strokeColor: button.connected ? Theme.background : "transparent"
            strokeWidth: 1.8
            fillColor: "transparent"
            joinStyle: ShapePath.RoundJoin
            capStyle: ShapePath.RoundCap
            PathSvg { path: "M 8.5 12 L 11 14.5 L 15.5 9.5" }
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        // Round: taps in the corners of the square miss.
        onClicked: (mouse) => {
            const dx = mouse.x - width / 2, dy = mouse.y - height / 2;
            if (dx * dx + dy * dy <= width * width / 4)
                button.clicked();
        }
    }
}
