import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// Linked Devices: the account's devices (this one marked) and unlinking this device.
ScrollingSheet {
    id: sheet
    objectName: "devices_sheet"
    heightFraction: 0.7

    DevicesSheetController {
        id: ctl
    }
    Component.onCompleted: ctl.open()
    Component.onDestruction: ctl.close()

    readonly property var icons: ({
        phone: "\u{1F4F1}", iphone: "\u{1F4F1}", laptop: "\u{1F4BB}", desktop: "\u{1F5A5}", devices: "\u{1F4DF}"
    })

    SheetHeader {
        Layout.fillWidth: true
        icon: "\u{1F4BB}"
        title: qsTrId("devicesTitle")
        subtitle: ctl.loaded ? qsTrId("devicesCountUsed").arg(ctl.count).arg(ctl.maxDevices) : qsTrId("devicesSubtitle")
        subtitleName: "devices_subtitle"
    }

    BusyIndicator {
        Layout.alignment: Qt.AlignHCenter
        visible: ctl.loading
        running: visible && sheet.visible
    }

    MessageBox {
        objectName: "devices_load_error"
        Layout.fillWidth: true
        visible: !ctl.loading && ctl.loadError.length > 0
        text: ctl.loadError
    }

    Label {
        objectName: "devices_empty"
        Layout.fillWidth: true
        visible: !ctl.loading && ctl.loadError.length === 0 && ctl.devices.length === 0
        text: qsTrId("devicesEmpty")
        color: Theme.textSecondary
        horizontalAlignment: Text.AlignHCenter
    }

    Repeater {
        model: !ctl.loading && ctl.loadError.length === 0 ? ctl.devices : []
        delegate: Rectangle {
            id: deviceRow
            required property var modelData
            required property int index
            objectName: "devices_row_" + index
            Layout.fillWidth: true
            implicitHeight: deviceContent.implicitHeight + 24
            radius: Theme.radius
            color: Theme.surfaceRaised
            border.color: modelData.current ? Theme.accent : Theme.divider
            activeFocusOnTab: true
            Accessible.role: Accessible.ListItem
            Accessible.name: modelData.label
                             + (modelData.current ? ", " + qsTrId("devicesThisDevice") : "")
                             + (modelData.osLine.length > 0 ? ", " + modelData.osLine : "")
                             + (modelData.linkedDate.length > 0 ? ", " + qsTrId("devicesLinkedDate").arg(modelData.linkedDate) : "")

            RowLayout {
                id: deviceContent
                anchors.fill: parent
                anchors.margins: 12
                spacing: 12
                Label {
                    Layout.alignment: Qt.AlignTop
                    text: sheet.icons[deviceRow.modelData.icon] || sheet.icons.devices
                    font.pixelSize: Theme.fontIcon
                    color: Theme.accent
                    Accessible.ignored: true
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    RowLayout {
                        spacing: 8
                        Label {
                            objectName: "devices_row_label_" + deviceRow.index
                            Layout.fillWidth: true
                            text: deviceRow.modelData.label
                            color: Theme.textPrimary
                            font.bold: true
                            maximumLineCount: 2
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                        }
                        Label {
                            objectName: "devices_this_device"
                            visible: deviceRow.modelData.current
                            text: qsTrId("devicesThisDevice")
                            color: Theme.accent
                            font.pixelSize: Theme.fontCaption
                            font.bold: true
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: deviceRow.modelData.osLine
                        color: Theme.textSecondary
                        font.pixelSize: Theme.fontSmall
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: deviceRow.modelData.linkedDate.length > 0
                        text: qsTrId("devicesLinkedDate").arg(deviceRow.modelData.linkedDate)
                        color: Theme.textSecondary
                        font.pixelSize: Theme.fontSmall
                    }
                }
            }
        }
    }

    // Unlinking this device.
    ColumnLayout {
        objectName: "devices_unlink_section"
        Layout.fillWidth: true
        visible: ctl.showUnlinkSection
        spacing: 10

        RowLayout {
            spacing: 8
            Label {
                text: "\u231B"
                color: ctl.unlinksRemaining < 1 ? Theme.warning : Theme.textSecondary
                Accessible.ignored: true
            }
            Label {
                objectName: "devices_unlinks_left"
                Layout.fillWidth: true
                text: qsTrId("devicesUnlinksLeft").arg(ctl.unlinksRemaining)
                color: ctl.unlinksRemaining < 1 ? Theme.warning : Theme.textSecondary
                wrapMode: Text.Wrap
            }
        }
        MessageBox {
            objectName: "devices_unlink_error"
            Layout.fillWidth: true
            visible: ctl.errorText.length > 0
            text: ctl.errorText
        }
        MessageBox {
            objectName: "devices_unlinked"
            Layout.fillWidth: true
            visible: ctl.unlinked
            tone: Theme.success
            icon: "\u2714"
            text: qsTrId("devicesUnlinkSuccess")
        }
        ZButton {
            id: unlinkButton
            objectName: "devices_unlink_button"
            Layout.fillWidth: true
            visible: !ctl.unlinked
            enabled: ctl.canUnlink
            kind: ZButton.Secondary
            text: qsTrId("devicesUnlinkButton")
            onActivated: ctl.askToUnlink()
            contentItem: RowLayout {
                spacing: 8
                Item { Layout.fillWidth: true }
                Label {
                    visible: !ctl.busy
                    text: "\u26D3"
                    color: Theme.danger
                    Accessible.ignored: true
                }
                Label {
                    visible: !ctl.busy
                    text: unlinkButton.text
                    color: Theme.danger
                    font.bold: true
                }
                BusyIndicator {
                    implicitWidth: 24
                    implicitHeight: 24
                    visible: ctl.busy
                    running: visible && sheet.visible
                }
                Item { Layout.fillWidth: true }
            }
            background: Rectangle {
                implicitHeight: 44
                radius: 10
                color: "transparent"
                opacity: unlinkButton.enabled ? 1 : 0.5
                border.color: Theme.danger
                border.width: 1
                FocusRing {
                    target: unlinkButton
                    radius: parent.radius
                }
            }
        }
    }
}
