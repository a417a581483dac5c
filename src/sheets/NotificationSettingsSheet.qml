import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// Push notifications: the user's switch and the system's permission.
ZSheet {
    id: sheet
    objectName: "notificationSettingsSheet"
    heightFraction: 0.5

    NotificationSettingsSheetController {
        id: ctl
    }
    Component.onCompleted: ctl.open()
    Component.onDestruction: ctl.close()

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Label {
                text: "\uD83D\uDD14"
                font.pixelSize: Theme.fontSymbol
                Accessible.ignored: true
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "notificationsTitle"
                    Layout.fillWidth: true
                    text: qsTrId("profileNotifications")
                    font.pixelSize: Theme.fontTitle
                    font.bold: true
                    color: Theme.textPrimary
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTrId("notificationsSubtitle")
                    color: Theme.textSecondary
                    wrapMode: Text.Wrap
                }
            }
        }

        Rectangle {
            objectName: "notificationsErrorBox"
            visible: ctl.error.length > 0
            Layout.fillWidth: true
            implicitHeight: errorText.implicitHeight + 20
            radius: Theme.radius
            color: "#3D1F26"
            Label {
                id: errorText
                objectName: "notificationsError"
                anchors.fill: parent
                anchors.margins: 10
                text: "\u26A0 " + ctl.error
                color: Theme.danger
                wrapMode: Text.Wrap
                Accessible.role: Accessible.AlertMessage
                Accessible.name: ctl.error
            }
        }

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            visible: ctl.loading
            running: ctl.loading && sheet.visible
        }

        Rectangle {
            visible: !ctl.loading && ctl.hasSettings
            Layout.fillWidth: true
            implicitHeight: rows.implicitHeight + 16
            radius: Theme.radius
            color: Theme.surfaceRaised

            ColumnLayout {
                id: rows
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 8
                spacing: 0

                RowLayout {
                    Layout.fillWidth: true
                    Layout.margins: 8
                    spacing: 12
                    Label {
                        text: ctl.enabled ? "\uD83D\uDD14" : "\uD83D\uDD15"
                        font.pixelSize: Theme.fontTitle
                        Accessible.ignored: true
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        // The texts take what the icon and the switch leave; their own length must not
                        // widen the row (wrapped text would then re-lay out the row without end).
                        Layout.preferredWidth: 1
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            text: qsTrId("notificationsPushTitle")
                            color: Theme.textPrimary
                            font.bold: true
                        }
                        Label {
                            objectName: "notificationsPushSubtitle"
                            Layout.fillWidth: true
                            text: ctl.pushSubtitle.length > 0 ? qsTrId(ctl.pushSubtitle) : ""
                            color: Theme.textSecondary
                            wrapMode: Text.Wrap
                        }
                    }
                    BusyIndicator {
                        visible: ctl.busy
                        running: ctl.busy && sheet.visible
                        implicitWidth: 32
                        implicitHeight: 32
                    }
                    Switch {
                        id: pushSwitch
                        objectName: "notificationsPushSwitch"
                        visible: !ctl.busy
                        checked: ctl.enabled
                        focus: true
                        focusPolicy: Qt.StrongFocus
                        Accessible.name: qsTrId("notificationsPushTitle")
                        Accessible.description: ctl.pushSubtitle.length > 0 ? qsTrId(ctl.pushSubtitle) : ""
                        Keys.onReturnPressed: { toggle(); toggled(); }
                        Keys.onEnterPressed: { toggle(); toggled(); }
                        onToggled: {
                            const wanted = checked;
                            // The switch shows what the service reports, not the tap.
                            checked = Qt.binding(() => ctl.enabled);
                            if (TapGuard.isTopRoute(this))
                                ctl.toggle(wanted);
                        }
                    }
                }

                Rectangle { Layout.fillWidth: true; height: 1; color: Theme.divider }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.margins: 8
                    spacing: 12
                    Label {
                        text: "\u2714"
                        font.pixelSize: Theme.fontTitle
                        color: Theme.accent
                        Accessible.ignored: true
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        // As above: what the icon and the status leave, whatever the texts' length.
                        Layout.preferredWidth: 1
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            wrapMode: Text.Wrap
                            text: qsTrId("notificationsSystemPermissionTitle")
                            color: Theme.textPrimary
                            font.bold: true
                        }
                        Label {
                            objectName: "notificationsPermissionSubtitle"
                            Layout.fillWidth: true
                            text: ctl.permissionSubtitle.length > 0 ? qsTrId(ctl.permissionSubtitle) : ""
                            color: Theme.textSecondary
                            wrapMode: Text.Wrap
                        }
                    }
                    Label {
                        objectName: "notificationsPermissionLabel"
                        text: ctl.permissionLabel.length > 0 ? qsTrId(ctl.permissionLabel) : ""
                        color: ctl.permissionAllowed ? Theme.accent : Theme.warning
                        font.bold: true
                        Accessible.role: Accessible.StaticText
                        Accessible.name: qsTrId("notificationsSystemPermissionTitle") + ": " + text
                    }
                }
            }
        }

        // Chat replies that arrive unseen: whether their notification shows the reply's text.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: previewRow.implicitHeight + 32
            radius: Theme.radius
            color: Theme.surfaceRaised

            RowLayout {
                id: previewRow
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: 16
                spacing: 12
                Label {
                    text: "\uD83D\uDCAC"
                    font.pixelSize: Theme.fontTitle
                    Accessible.ignored: true
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    // As above: what the icon and the switch leave, whatever the texts' length.
                    Layout.preferredWidth: 1
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: qsTrId("notificationsReplyPreviewTitle")
                        color: Theme.textPrimary
                        font.bold: true
                    }
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: qsTrId("notificationsReplyPreviewSubtitle")
                        color: Theme.textSecondary
                    }
                }
                Switch {
                    objectName: "notificationsReplyPreviewSwitch"
                    checked: ctl.replyPreview
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: qsTrId("notificationsReplyPreviewTitle")
                    Keys.onReturnPressed: { toggle(); toggled(); }
                    Keys.onEnterPressed: { toggle(); toggled(); }
                    onToggled: {
                        const wanted = checked;
                        checked = Qt.binding(() => ctl.replyPreview);
                        if (TapGuard.isTopRoute(this))
                            ctl.replyPreview = wanted;
                    }
                }
            }
        }
    }
}
