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
                Button {
                    id: cancelButton
                    objectName: "ai_delete_cancel"
                    flat: true
                    text: qsTrId("cancel")
                    Accessible.name: text
                    Keys.onReturnPressed: clicked()
                    onClicked: dialog.finish(false)
                }
                Button {
                    id: deleteButton
                    objectName: "ai_delete_confirm"
                    text: qsTrId("aiBackendDeleteButton")
                    Accessible.name: text
                    Keys.onReturnPressed: clicked()
                    onClicked: dialog.finish(true)
                    contentItem: Label {
                        text: deleteButton.text
                        font.bold: true
                        color: Theme.textPrimary
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        implicitWidth: 88
                        implicitHeight: 40
                        radius: 10
                        color: deleteButton.down ? Qt.darker(Theme.danger, 1.2) : Theme.danger
                        border.color: deleteButton.visualFocus ? Theme.textPrimary : "transparent"
                        border.width: 2
                    }
                }
            }
        }
    }
}
