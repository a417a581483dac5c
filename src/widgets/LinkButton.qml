import QtQuick
import QtQuick.Controls
import Zembrio

// A text that acts like a link (forgot password, register, resend, back). Announced as a link, reached
// with Tab, pressed with Return, Enter or Space, outlined while it has keyboard focus. Listen to
// `activated`: it fires only while the link's page is the top of the stack.
AbstractButton {
    id: control
    property color color: Theme.accent
    property bool underline: false
    property int horizontalAlignment: Text.AlignLeft
    signal activated()

    focusPolicy: Qt.StrongFocus
    font.pixelSize: Theme.fontBody
    padding: 4
    Accessible.role: Accessible.Link
    Accessible.name: text
    Accessible.onPressAction: clicked()

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    onClicked: if (TapGuard.isTopRoute(control)) activated()

    HoverHandler { cursorShape: Qt.PointingHandCursor }

    contentItem: Label {
        text: control.text
        font.pixelSize: control.font.pixelSize
        font.bold: control.font.bold
        font.underline: control.underline || control.hovered
        color: control.enabled ? control.color : Theme.textSecondary
        opacity: control.down ? 0.7 : 1.0
        wrapMode: Text.Wrap
        horizontalAlignment: control.horizontalAlignment
    }

    background: Item {
        FocusRing {
            target: control
            radius: 4
        }
    }
}
