import QtQuick
import QtQuick.Controls
import Zembrio

// A round button showing a symbol or a drawing (flat unless told otherwise). `label` is what a screen
// reader announces and the tool tip shows; the symbol itself is not read. Listen to `activated`: it
// fires only while the button's page is the top of the stack. Return, Enter and Space press it.
RoundButton {
    id: control
    property string label
    signal activated()

    flat: true
    focusPolicy: Qt.StrongFocus
    font.pixelSize: Theme.fontTitle
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: clicked()
    ToolTip.visible: hovered && label.length > 0
    ToolTip.text: label
    ToolTip.delay: 600

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    onClicked: if (TapGuard.isTopRoute(control)) activated()

    FocusRing {
        target: control
        radius: width / 2
        anchors.margins: 2
    }
}
