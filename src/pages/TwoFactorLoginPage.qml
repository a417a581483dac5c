import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// The authenticator's code to finish a sign-in. Its texts are fixed English.
ZPage {
    id: page
    objectName: "twoFactorLoginPage"

    property string email
    property string password

    TwoFactorLoginPageController {
        id: ctl
        entryId: page.entryId
        email: page.email
        password: page.password
    }

    BackButton {
        objectName: "twoFactorBack"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 8
        onActivated: ctl.back()
    }

    ResponsiveCenter {
        anchors.fill: parent
        maxWidth: Theme.contentMaxWidth

        ColumnLayout {
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 14

            // Shield badge.
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 84
                implicitHeight: 84
                radius: 42
                color: Theme.accentSoft
                Label {
                    anchors.centerIn: parent
                    text: "\u26E8"
                    font.pixelSize: 38
                    color: Theme.textPrimary
                }
            }
            Label {
                objectName: "twoFactorTitle"
                Layout.alignment: Qt.AlignHCenter
                text: "Two-factor required"
                font.pixelSize: 24
                font.bold: true
                color: Theme.textPrimary
            }
            Label {
                objectName: "twoFactorText"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "Enter the 6-digit code from your authenticator app to finish signing in as %1.".arg(ctl.email)
                color: Theme.textSecondary
            }
            TextField {
                id: codeField
                objectName: "twoFactorCodeField"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 220
                horizontalAlignment: TextInput.AlignHCenter
                placeholderText: "••••••"
                inputMethodHints: Qt.ImhDigitsOnly
                font.pixelSize: 22
                font.letterSpacing: 6
                text: ctl.code
                onTextEdited: ctl.code = text
                onAccepted: ctl.submit()
                Component.onCompleted: forceActiveFocus()
            }
            Label {
                objectName: "twoFactorError"
                Layout.fillWidth: true
                visible: ctl.errorText.length > 0
                text: ctl.errorText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Theme.danger
            }
            ZButton {
                objectName: "twoFactorSubmit"
                Layout.fillWidth: true
                enabled: !ctl.busy
                busy: ctl.busy
                text: "Verify and sign in"
                onActivated: ctl.submit()
            }
        }
    }
}
