import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zembrio

// The app's push button. `kind` picks the look: Primary (filled accent, the main action of a screen),
// Secondary (outlined), Quiet (text only) or Danger (filled red, for a destructive confirmation). Listen to `activated`, not `clicked`: it fires only while
// the button's page is the top of the stack. Tab reaches it; Return, Enter and Space press it. While
// `busy` a spinner replaces the text (the accessible name stays) and presses are ignored.
Button {
    id: control

    enum Kind { Primary, Secondary, Quiet, Danger }
    property int kind: ZButton.Primary
    property bool busy: false
    signal activated()

    focusPolicy: Qt.StrongFocus
    font.pixelSize: Theme.fontBody
    readonly property bool filled: kind === ZButton.Primary || kind === ZButton.Danger
    readonly property color fill: kind === ZButton.Danger ? Theme.danger : Theme.accent
    font.bold: filled
    topInset: 0
    bottomInset: 0
    padding: Math.round(12 * Theme.textScale)
    horizontalPadding: Math.round(20 * Theme.textScale)
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: clicked()

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    onClicked: if (!busy && TapGuard.isTopRoute(control)) activated()

    contentItem: Item {
        id: content
        readonly property int spinnerSize: Math.round(28 * Theme.textScale)
        implicitWidth: label.implicitWidth
        implicitHeight: Math.max(label.implicitHeight, spinnerSize * 0.6)
        Label {
            id: label
            width: parent.width
            height: parent.height
            text: control.text
            font: control.font
            visible: !control.busy
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            color: !control.enabled ? Theme.textSecondary
                  : control.filled ? Theme.textOnAccent : Theme.accent
        }
        // Made only while busy: most buttons never are.
        Loader {
            anchors.centerIn: parent
            active: control.busy
            sourceComponent: BusyIndicator {
                objectName: control.objectName.length > 0 ? control.objectName + "Busy" : ""
                implicitWidth: content.spinnerSize
                implicitHeight: implicitWidth
                // On the accent fill an accent spinner would not show.
                Material.accent: control.filled ? Theme.textOnAccent : Theme.accent
                running: control.visible
                Accessible.ignored: true
            }
        }
    }

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: Theme.controlHeight
        radius: Theme.buttonRadius
        color: !control.filled ? (control.down ? Theme.accentSoft : "transparent")
             : !control.enabled ? Theme.accentSoft
             : control.down ? Qt.darker(control.fill, 1.2)
             : control.hovered ? Qt.lighter(control.fill, 1.1) : control.fill
        border.width: control.kind === ZButton.Secondary ? 1 : 0
        border.color: control.enabled ? Theme.accent : Theme.divider

        FocusRing {
            target: control
            radius: parent.radius
        }
    }
}
