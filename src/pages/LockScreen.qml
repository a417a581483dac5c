import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// Start-up verification screen (its device and session checks arrive with the sign-in work).
ZPage {
    id: page
    objectName: "lockScreen"

    ResponsiveCenter {
        anchors.fill: parent
        maxWidth: Theme.contentMaxWidth

        ColumnLayout {
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 14

            Rectangle {
                objectName: "lockLogo"
                Layout.alignment: Qt.AlignHCenter
                width: 96; height: 96; radius: 48
                color: Theme.accentSoft
                border.color: Theme.accent
                border.width: 2
                Label {
                    anchors.centerIn: parent
                    text: "\uD83D\uDD12"
                    font.pixelSize: 40
                }
            }
            Label {
                objectName: "lockTitle"
                Layout.alignment: Qt.AlignHCenter
                text: qsTrId("appTitle")
                font.pixelSize: 30
                font.bold: true
                color: Theme.textPrimary
            }
            Label {
                objectName: "lockTagline"
                Layout.alignment: Qt.AlignHCenter
                text: qsTrId("lockTagline")
                color: Theme.textSecondary
            }
            Button {
                objectName: "languageButton"
                Layout.alignment: Qt.AlignHCenter
                flat: true
                text: qsTrId("language") + ": " + AppLocaleController.labelForTag(AppLocaleController.localeTag)
                onClicked: if (TapGuard.isTopRoute(this)) Navigator.push("LanguageSheet", {}, Navigator.Sheet)
            }
        }
    }
}
