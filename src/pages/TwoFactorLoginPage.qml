import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// The authenticator's code to finish a sign-in.
ZPage {
    id: page
    objectName: "twoFactorLoginPage"

    property string email
    property string password

    canGoBack: true
    onBackRequested: ctl.back()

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

            // Shield badge; it grows with the symbol when the desktop's text is larger.
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: Math.round(84 * Theme.textScale)
                implicitHeight: implicitWidth
                radius: implicitWidth / 2
                color: Theme.accentSoft
                Label {
                    anchors.centerIn: parent
                    text: "\u26E8"
                    font.pixelSize: Theme.fontBadge
                    color: Theme.textPrimary
                }
            }
            Label {
                objectName: "twoFactorTitle"
                // Longer titles (Russian) wrap inside the column instead of running off the window.
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTrId("twoFactorLoginTitle")
                font.pixelSize: Theme.fontHeadline
                font.bold: true
                color: Theme.textPrimary
            }
            Label {
                objectName: "twoFactorText"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTrId("twoFactorLoginText").arg(ctl.email)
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
                font.pixelSize: Theme.fontIcon
                font.letterSpacing: 6
                text: ctl.code
                onTextEdited: ctl.code = text
                Accessible.name: qsTrId("twoFactorLoginCodeLabel")
                onAccepted: ctl.submit()
                Component.onCompleted: forceActiveFocus()
            }
            Label {
                objectName: "twoFactorError"
                Layout.fillWidth: true
                visible: ctl.errorText.length > 0
                text: ctl.errorKey.length > 0 ? qsTrId(ctl.errorKey) : ctl.errorText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Theme.danger
            }
            ZButton {
                objectName: "twoFactorSubmit"
                Layout.fillWidth: true
                enabled: !ctl.busy
                busy: ctl.busy
                text: qsTrId("twoFactorLoginSubmit")
                onActivated: ctl.submit()
            }
        }
    }
}
