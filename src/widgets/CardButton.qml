import QtQuick
import QtQuick.Controls
import Zembrio

// A card or tile that acts when pressed; the view gives its content. Listen to `activated`: it fires
// only while the card's page is the top of the stack. Tab reaches it; Return, Enter and Space press it;
// the border shows keyboard focus.
AbstractButton {
    id: control
    property bool highlightedBorder: false
    signal activated()

    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.onPressAction: clicked()

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    onClicked: if (TapGuard.isTopRoute(control)) activated()

    HoverHandler { cursorShape: control.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor }

    background: Rectangle {
        radius: Theme.radius
        color: control.down || control.highlightedBorder ? Theme.accentSoft : Theme.surfaceRaised
        border.color: control.visualFocus || control.highlightedBorder ? Theme.accent : Theme.divider
        border.width: control.visualFocus || control.highlightedBorder ? 2 : 1
    }
}
