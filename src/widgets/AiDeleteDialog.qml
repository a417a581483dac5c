import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// Asks before the user's AI server is deleted. Closes with true only for Delete; Cancel, Escape and a
// tap beside the card close it with false.
Item {
    id: dialog
    objectName: "ai_delete_dialog"
    property int entryId: 0

    function finish(confirmed) {
        if (Navigator.isTop(entryId))
            Navigator.close(entryId, confirmed);
    }

    focus: true
    Keys.onEscapePressed: finish(false)
    Component.onCompleted: cancelButton.forceActiveFocus()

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
                objectName: "ai_delete_title"
                Layout.fillWidth: true
                text: qsTrId("aiBackendDeleteTitle")
                font.pixelSize: 19
                font.bold: true
                color: Theme.textPrimary
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Label {
                Layout.fillWidth: true
                text: qsTrId("aiBackendDeleteMessage")
                color: Theme.textSecondary
                wrapMode: Text.Wrap
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 8
                ZButton {
                    id: cancelButton
                    objectName: "ai_delete_cancel"
                    kind: ZButton.Quiet
                    text: qsTrId("cancel")
                    onActivated: dialog.finish(false)
                }
                ZButton {
                    objectName: "ai_delete_confirm"
                    kind: ZButton.Danger
                    text: qsTrId("aiBackendDeleteButton")
                    onActivated: dialog.finish(true)
                }
            }
        }
    }
}
