import QtQuick
import QtQuick.Controls
import Zembrio

// The large round connect button: a shield, filled while connected and outlined otherwise. While the
// tunnel is changing state it breathes (0.85 ↔ 1.0); the animation runs only while it can be seen and
// motion is not reduced. Tab reaches it and Return, Enter or Space press it; a screen reader hears the
// action as its name and the connection state as its description. `activated` fires only while the
// button's page is the top of the stack, and only for presses inside the circle.
AbstractButton {
    id: button
    property int connectionState: TunnelController.Disconnected
    property real diameter: 160
    // The connection state in words, read after the name.
    property string stateText
    property bool reduceMotion: Theme.reduceMotion
    signal activated()

    readonly property bool connected: connectionState === TunnelController.Connected
    readonly property bool pulsing: connectionState === TunnelController.Connecting
                                    || connectionState === TunnelController.Disconnecting
    readonly property bool pulseRunning: pulse.running
    property real pulseScale: 1.0

    implicitWidth: diameter
    implicitHeight: diameter
    width: diameter
    height: diameter
    padding: 0
    scale: pulsing ? pulseScale : 1.0
    focusPolicy: Qt.StrongFocus
    // Round: presses in the corners of the square miss.
    containmentMask: QtObject {
        function contains(point: point) : bool {
            const dx = point.x - button.width / 2, dy = point.y - button.height / 2;
            return dx * dx + dy * dy <= button.width * button.width / 4;
        }
    }

    Accessible.role: Accessible.Button
    Accessible.name: connected || connectionState === TunnelController.Connecting ? qsTrId("trayDisconnect")
                                                                                 : qsTrId("trayConnect")
    Accessible.description: stateText
    Accessible.onPressAction: clicked()

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    onClicked: if (TapGuard.isTopRoute(button)) activated()

    HoverHandler { cursorShape: Qt.PointingHandCursor }

    SequentialAnimation {
        id: pulse
        running: button.pulsing && !button.reduceMotion && button.visible && button.Window.visibility !== Window.Hidden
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

    background: Rectangle {
        id: disc
        radius: width / 2
        color: button.connected ? Theme.accentSoft : Theme.surfaceRaised
        border.width: Math.max(2, button.diameter / 40)
        border.color: button.connected ? Theme.success : Theme.accent
        Behavior on color {
            enabled: !button.reduceMotion
            ColorAnimation { duration: 300 }
        }

        FocusRing {
            target: button
            radius: width / 2
            anchors.margins: -5
        }
    }

    contentItem: Item {
        LineIcon {
            anchors.centerIn: parent
            width: Math.round(button.diameter * 0.45)
            height: width
            shape: LineIcon.Shield
            color: button.connected ? Theme.success : Theme.textPrimary
            fillColor: button.connected ? Theme.success : "transparent"
            markColor: button.connected ? Theme.background : "transparent"
            lineWidth: 1.6
        }
    }
}
