import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// Every device slot of the account is taken: start over with a new account, or free a slot from
// another device (information only).
Item {
    id: dialog
    objectName: "deviceLimitDialog"
    property int entryId: 0

    focus: true
    Keys.onEscapePressed: ctl.dismiss()
    // The keyboard moves into the dialog as it opens, and Tab stays inside it.
    Component.onCompleted: {
        forceActiveFocus();
        FocusTrap.hold(dialog);
    }
    Component.onDestruction: FocusTrap.release(dialog)

    DeviceLimitDialogController {
        id: ctl
        entryId: dialog.entryId
    }

    Rectangle {
        anchors.fill: parent
        color: "#99000000"
        MouseArea { anchors.fill: parent } // modal: the page below takes no taps
    }

    Rectangle {
        id: card
        objectName: "deviceLimitCard"
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 420)
        height: column.implicitHeight + 40
        radius: 20
        color: Theme.surface
        border.color: Theme.divider

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 20
            spacing: 14

            RowLayout {
                spacing: 10
                Label {
                    text: "\u{1F4F1}"
                    font.pixelSize: Theme.fontIcon
                }
                Label {
                    objectName: "deviceLimitTitle"
                    Layout.fillWidth: true
                    text: qsTrId("deviceLimitTitle")
                    font.pixelSize: Theme.fontTitle
                    font.bold: true
                    color: Theme.textPrimary
                    wrapMode: Text.Wrap
                }
            }

            Label {
                objectName: "deviceLimitBody"
                Layout.fillWidth: true
                text: qsTrId("deviceLimitBody")
                color: Theme.textSecondary
                wrapMode: Text.Wrap
            }

            RowButton {
                id: newAccount
                objectName: "deviceLimitNewAccount"
                Layout.fillWidth: true
                enabled: !ctl.busy
                padding: 12
                text: qsTrId("deviceLimitNewAccountTitle")
                Accessible.description: qsTrId("deviceLimitNewAccountBody")
                onActivated: ctl.createNewAccount()
                background: Rectangle {
                    radius: 12
                    color: newAccount.down ? Theme.accentSoft : Theme.surfaceRaised
                    border.color: Theme.accent
                }
                contentItem: RowLayout {
                    spacing: 12
                    Label {
                        text: "\u{1F464}+"
                        color: Theme.accent
                        font.pixelSize: Theme.fontSubtitle
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            text: qsTrId("deviceLimitNewAccountTitle")
                            font.bold: true
                            color: Theme.textPrimary
                            wrapMode: Text.Wrap
                        }
                        Label {
                            Layout.fillWidth: true
                            text: qsTrId("deviceLimitNewAccountBody")
                            color: Theme.textSecondary
                            font.pixelSize: Theme.fontSmall
                            wrapMode: Text.Wrap
                        }
                    }
                    Item {
                        implicitWidth: 24
                        implicitHeight: 24
                        Label {
                            anchors.centerIn: parent
                            visible: !ctl.busy
                            // A mirrored character: right to left, the text shows it pointing left.
                            text: "\u203A"
                            font.pixelSize: Theme.fontHeadline
                            color: Theme.textSecondary
                        }
                        BusyIndicator {
                            objectName: "deviceLimitBusy"
                            anchors.fill: parent
                            visible: ctl.busy
                            running: visible
                        }
                    }
                }
            }

            Rectangle {
                objectName: "deviceLimitFreeSlot"
                Layout.fillWidth: true
                implicitHeight: freeRow.implicitHeight + 24
                radius: 12
                color: "transparent"
                border.color: Theme.divider
                RowLayout {
                    id: freeRow
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 12
                    Label {
                        text: "\u26D3"
                        color: Theme.textSecondary
                        font.pixelSize: Theme.fontSubtitle
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            text: qsTrId("deviceLimitFreeSlotTitle")
                            font.bold: true
                            color: Theme.textPrimary
                            wrapMode: Text.Wrap
                        }
                        Label {
                            Layout.fillWidth: true
                            text: qsTrId("deviceLimitFreeSlotBody")
                            color: Theme.textSecondary
                            font.pixelSize: Theme.fontSmall
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }

            ZButton {
                objectName: "deviceLimitCloseButton"
                Layout.alignment: Qt.AlignRight
                kind: ZButton.Quiet
                enabled: !ctl.busy
                text: qsTrId("deviceLimitClose")
                onActivated: ctl.dismiss()
            }
        }
    }
}
