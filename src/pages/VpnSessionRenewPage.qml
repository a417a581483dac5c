import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// Renews the VPN session from an expiry warning: a spinner while reconnecting, then the result.
ZPage {
    id: page
    objectName: "vpnSessionRenewPage"

    // No way back while the tunnel is being switched.
    canGoBack: ctl.state !== VpnSessionRenewPageController.Loading
    onBackRequested: ctl.close()

    VpnSessionRenewPageController {
        id: ctl
        entryId: page.entryId
        onSucceeded: checkEntrance.restart()
    }

    RowLayout {
        id: titleBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 8
        height: 48
        spacing: 4

        BackButton {
            objectName: "renewBackButton"
            // No way back while the tunnel is being switched.
            visible: ctl.state !== VpnSessionRenewPageController.Loading
            onActivated: ctl.close()
        }
        Label {
            objectName: "renewTitle"
            Layout.fillWidth: true
            Layout.leftMargin: ctl.state === VpnSessionRenewPageController.Loading ? 12 : 0
            text: qsTrId("vpnRenewTitle")
            font.pixelSize: Theme.fontTitle
            font.bold: true
            color: Theme.textPrimary
            elide: Text.ElideRight
        }
    }

    ResponsiveCenter {
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        maxWidth: Theme.contentMaxWidth

        // Loading
        ColumnLayout {
            objectName: "renewLoading"
            visible: ctl.state === VpnSessionRenewPageController.Loading
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 18
            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                running: parent.visible
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: qsTrId("vpnRenewRenewing")
                color: Theme.textSecondary
                wrapMode: Text.Wrap
            }
        }

        // Success
        ColumnLayout {
            id: successView
            objectName: "renewSuccess"
            visible: ctl.state === VpnSessionRenewPageController.Success
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 14

            Item {
                id: checkMark
                objectName: "renewCheckMark"
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 96
                implicitHeight: 96
                scale: 1
                NumberAnimation {
                    id: checkEntrance
                    target: checkMark
                    property: "scale"
                    from: 0
                    to: 1
                    duration: Theme.reduceMotion ? 0 : 600
                    easing.type: Easing.OutElastic
                    onRunningChanged: if (running && !checkMark.visible) complete()
                }
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: Theme.success
                }
                LineIcon {
                    anchors.fill: parent
                    shape: LineIcon.Tick
                    color: Theme.background
                    lineWidth: 8
                }
            }
            Label {
                objectName: "renewSuccessText"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: qsTrId("vpnRenewSuccess")
                color: Theme.textPrimary
                font.pixelSize: Theme.fontSubtitle
                font.bold: true
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "renewExpiresIn"
                Layout.fillWidth: true
                visible: ctl.hasExpiry
                horizontalAlignment: Text.AlignHCenter
                text: successView.visible && ctl.hasExpiry ? qsTrId("vpnRenewExpiresIn").arg(ctl.remainingText()) : ""
                color: Theme.textSecondary
            }
            ZButton {
                objectName: "renewDoneButton"
                Layout.fillWidth: true
                Layout.topMargin: 10
                text: qsTrId("vpnRenewDone")
                onActivated: ctl.close()
            }
        }

        // Error
        ColumnLayout {
            objectName: "renewError"
            visible: ctl.state === VpnSessionRenewPageController.Error
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 14

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 96
                implicitHeight: 96
                radius: 48
                color: "transparent"
                border.color: Theme.danger
                border.width: 4
                Label {
                    anchors.centerIn: parent
                    text: "!"
                    color: Theme.danger
                    font.pixelSize: Theme.fontHero
                    font.bold: true
                }
            }
            Label {
                objectName: "renewErrorText"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: qsTrId("vpnRenewError")
                color: Theme.textPrimary
                font.pixelSize: Theme.fontSubtitle
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "renewErrorDetail"
                Layout.fillWidth: true
                visible: ctl.errorDetail.length > 0
                horizontalAlignment: Text.AlignHCenter
                text: ctl.errorDetail
                color: Theme.textSecondary
                font.pixelSize: Theme.fontCaption
                wrapMode: Text.Wrap
            }
            ZButton {
                objectName: "renewRetryButton"
                Layout.fillWidth: true
                Layout.topMargin: 10
                text: qsTrId("retry")
                onActivated: ctl.renew()
            }
        }
    }
}
