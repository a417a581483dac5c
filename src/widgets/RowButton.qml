import QtQuick
import QtQuick.Controls
import Zembrio

// A full-width row of a list or sheet that acts when pressed. Listen to `activated`: it fires only while
// the row's page is the top of the stack. Tab reaches it; Return, Enter and Space press it.
ItemDelegate {
    id: control
    signal activated()

    focusPolicy: Qt.StrongFocus
    font.pixelSize: Theme.fontSubtitle - 1
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: clicked()

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    onClicked: if (TapGuard.isTopRoute(control)) activated()

    FocusRing {
        target: control
        anchors.margins: 2
        radius: 6
    }
}
