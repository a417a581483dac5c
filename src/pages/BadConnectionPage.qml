import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// No usable connection: a badge, the explanation and one retry button.
ZPage {
    id: page
    objectName: "badConnectionPage"
    color: "#0A0E1A"

    // The operation the retry button runs (given by the screen that shows this page).
    property AsyncOperation retryOperation

    BadConnectionPageController {
        id: ctl
        operation: page.retryOperation
    }

    ResponsiveCenter {
        anchors.fill: parent
        maxWidth: Theme.contentMaxWidth

        ColumnLayout {
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 14

            // Round badge with a crossed-out wireless symbol.
            Rectangle {
                objectName: "badConnectionBadge"
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 96
                implicitHeight: 96
                radius: 48
                color: "#3A1F2A"
                border.color: Theme.danger
                border.width: 2

                Repeater {
                    model: 3
                    delegate: Rectangle {
                        required property int index
                        readonly property real size: 22 + index * 16
                        width: size
                        height: size
                        radius: size / 2
                        x: (parent.width - size) / 2
                        y: 62 - size / 2
                        color: "transparent"
                        border.color: Theme.textPrimary
                        border.width: 3
                        opacity: 0.9
                        // Only the upper half of each ring shows.
                        clip: false
                    }
                }
                Rectangle {
                    // Hides the lower half of the rings.
                    x: 12; y: 64; width: 72; height: 22
                    color: parent.color
                }
                Rectangle {
                    width: 6; height: 6; radius: 3
                    x: 45; y: 59
                    color: Theme.textPrimary
                }
                Rectangle {
                    width: 4; height: 70
                    anchors.centerIn: parent
                    rotation: 45
                    color: Theme.danger
                    antialiasing: true
                }
            }
            Label {
                objectName: "badConnectionTitle"
                Layout.alignment: Qt.AlignHCenter
                text: qsTrId("badConnectionTitle")
                font.pixelSize: 24
                font.bold: true
                color: Theme.textPrimary
            }
            Label {
                objectName: "badConnectionMessage"
                Layout.fillWidth: true
                text: qsTrId("badConnectionMessage")
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: Theme.textSecondary
            }
            ZButton {
                objectName: "badConnectionRetryButton"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 12
                Layout.minimumWidth: Math.round(160 * Theme.textScale)
                enabled: !ctl.retrying
                busy: ctl.retrying
                text: qsTrId("retry")
                onActivated: ctl.retry()
            }
        }
    }
}
