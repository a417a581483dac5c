import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// Asks before something that cannot be undone. Closes with true only for the confirming button;
// Cancel, Escape and a tap beside the card close it with false. Its parts are named after
// `namePrefix`: PREFIX_title, PREFIX_cancel, PREFIX_confirm.
Item {
    id: dialog
    property int entryId: 0
    property string namePrefix: "confirm"
    property string title
    property string text
    property string confirmText
    objectName: namePrefix + "_dialog"

    function finish(confirmed) {
        if (Navigator.isTop(entryId))
            Navigator.close(entryId, confirmed);
    }

    focus: true
    Keys.onEscapePressed: finish(false)
    // Tab stays inside the open dialog.
    Component.onCompleted: {
        cancelButton.forceActiveFocus();
        FocusTrap.hold(dialog);
    }
    Component.onDestruction: FocusTrap.release(dialog)

    Rectangle {
        anchors.fill: parent
        color: "#99000000"
        MouseArea {
            anchors.fill: parent
            onClicked: dialog.finish(false)
        }
    }

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 400)
        height: column.implicitHeight + 40
        radius: 20
        color: Theme.surface
        border.color: Theme.divider
        MouseArea { anchors.fill: parent } // taps on the card stay on the card

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 20
            spacing: 14

            Label {
                objectName: dialog.namePrefix + "_title"
                Layout.fillWidth: true
                text: dialog.title
                font.pixelSize: Theme.fontEmphasis
                font.bold: true
                color: Theme.textPrimary
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Label {
                objectName: dialog.namePrefix + "_text"
                Layout.fillWidth: true
                text: dialog.text
                color: Theme.textSecondary
                wrapMode: Text.Wrap
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 8
                ZButton {
                    id: cancelButton
                    objectName: dialog.namePrefix + "_cancel"
                    kind: ZButton.Quiet
                    text: qsTrId("cancel")
                    onActivated: dialog.finish(false)
                }
                ZButton {
                    objectName: dialog.namePrefix + "_confirm"
                    kind: ZButton.Danger
                    text: dialog.confirmText
                    onActivated: dialog.finish(true)
                }
            }
        }
    }
}
