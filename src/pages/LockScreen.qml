import QtQuick
import QtQuick.Controls
import Zembrio

// Start-up verification screen: device secret, stored session, connectivity; then home or sign-in.
ZPage {
    id: page
    objectName: "lockScreen"
    color: "#0A0E1A"

    LockScreenController {
        id: ctl
        entryId: page.entryId
    }

    ResponsiveCenter {
        anchors.fill: parent
        maxWidth: Theme.contentMaxWidth
        visible: !ctl.badConnection

        // A plain column: no layout module for the first screen most starts show.
        Column {
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 14

            Rectangle {
                objectName: "lockLogo"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 96
                height: 96
                radius: 48
                color: Theme.accentSoft
                border.color: Theme.accent
                border.width: 2

                // A padlock drawn from plain items: shackle over body.
                Rectangle {
                    width: 30; height: 30; radius: 15
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 22
                    color: "transparent"
                    border.color: Theme.textPrimary
                    border.width: 5
                }
                Rectangle {
                    width: 42; height: 32; radius: 6
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 40
                    color: Theme.textPrimary
                    Rectangle {
                        width: 6; height: 12; radius: 3
                        anchors.centerIn: parent
                        color: Theme.accentSoft
                    }
                }
            }
            Label {
                objectName: "lockTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTrId("appTitle")
                font.pixelSize: Theme.fontDisplay
                font.bold: true
                color: Theme.textPrimary
            }
            Label {
                objectName: "lockTagline"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTrId("lockTagline")
                color: Theme.textSecondary
            }

            // Status area.
            Item {
                width: parent.width
                height: 4 // with the spacing, 18 above the status
            }
            Column {
                width: parent.width
                spacing: 12

                BusyIndicator {
                    objectName: "lockSpinner"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: ctl.verifying
                    running: visible && page.visible
                }
                Label {
                    objectName: "lockVerifying"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: ctl.verifying
                    text: qsTrId("lockVerifyingDevice")
                    color: Theme.textSecondary
                }
                Label {
                    objectName: "lockError"
                    width: parent.width
                    visible: !ctl.verifying && ctl.errorKey.length > 0
                    // Looked up here so that a language change shows at once.
                    text: ctl.errorKey.length > 0 ? qsTrId(ctl.errorKey) : ""
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    color: Theme.danger
                }
                ZButton {
                    objectName: "lockRetryButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: !ctl.verifying && ctl.errorKey.length > 0 && ctl.canRetry
                    text: qsTrId("retry")
                    onActivated: ctl.retry()
                }
            }

            Item {
                // 12 more than the spacing above the language button
                width: parent.width
                height: languageButton.height + 12
                ZButton {
                    id: languageButton
                    objectName: "languageButton"
                    y: 12
                    anchors.horizontalCenter: parent.horizontalCenter
                    kind: ZButton.Quiet
                    text: qsTrId("language") + ": " + AppLocaleController.labelForTag(AppLocaleController.localeTag)
                    onActivated: ctl.openLanguageSheet()
                }
            }
        }
    }

    // Shown in this screen's place while no usable connection was found; made only then.
    Loader {
        anchors.fill: parent
        active: ctl.badConnection
        sourceComponent: BadConnectionPage {
            entryId: page.entryId
            retryOperation: ctl.badConnectionRetry
        }
    }
}
