import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// A new password after an accepted reset code. Its texts are fixed English.
ZPage {
    id: page
    objectName: "resetPasswordPage"

    property string email
    property string code

    ResetPasswordPageController {
        id: ctl
        entryId: page.entryId
        email: page.email
        code: page.code
    }

    component FieldMessage: Label {
        visible: text.length > 0
        color: Theme.danger
        font.pixelSize: 12
        Layout.fillWidth: true
        wrapMode: Text.Wrap
    }

    ResponsiveCenter {
        anchors.fill: parent
        maxWidth: Theme.contentMaxWidth

        ColumnLayout {
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 10

            Label {
                objectName: "resetTitle"
                text: "Set a new password"
                font.pixelSize: 26
                font.bold: true
                color: Theme.textPrimary
            }
            Label {
                objectName: "resetText"
                Layout.fillWidth: true
                Layout.bottomMargin: 8
                wrapMode: Text.Wrap
                text: "Choose a strong password for %1.".arg(ctl.email)
                color: Theme.textSecondary
            }
            RowLayout {
                Layout.fillWidth: true
                TextField {
                    id: passwordField
                    objectName: "resetPasswordField"
                    Layout.fillWidth: true
                    placeholderText: "New password"
                    echoMode: ctl.passwordObscured ? TextInput.Password : TextInput.Normal
                    text: ctl.password
                    onTextEdited: ctl.password = text
                    onAccepted: confirmField.forceActiveFocus()
                }
                ToolButton {
                    objectName: "resetPasswordEye"
                    text: ctl.passwordObscured ? "\u25C9" : "\u25CE"
                    onClicked: ctl.passwordObscured = !ctl.passwordObscured
                }
            }
            FieldMessage {
                objectName: "resetPasswordError"
                text: ctl.passwordError
            }
            RowLayout {
                Layout.fillWidth: true
                TextField {
                    id: confirmField
                    objectName: "resetConfirmField"
                    Layout.fillWidth: true
                    placeholderText: "Confirm new password"
                    echoMode: ctl.confirmObscured ? TextInput.Password : TextInput.Normal
                    text: ctl.confirmPassword
                    onTextEdited: ctl.confirmPassword = text
                    onAccepted: ctl.submit()
                }
                ToolButton {
                    objectName: "resetConfirmEye"
                    text: ctl.confirmObscured ? "\u25C9" : "\u25CE"
                    onClicked: ctl.confirmObscured = !ctl.confirmObscured
                }
            }
            FieldMessage {
                objectName: "resetConfirmError"
                text: ctl.confirmError
            }
            Rectangle {
                objectName: "resetErrorBox"
                Layout.fillWidth: true
                visible: ctl.errorText.length > 0
                implicitHeight: errorLabel.implicitHeight + 20
                radius: 8
                color: "#33FF5A6A"
                border.color: Theme.danger
                Label {
                    id: errorLabel
                    objectName: "resetErrorText"
                    anchors.fill: parent
                    anchors.margins: 10
                    text: ctl.errorText
                    wrapMode: Text.Wrap
                    color: Theme.textPrimary
                }
            }
            ZButton {
                objectName: "resetSubmitButton"
                Layout.fillWidth: true
                Layout.topMargin: 6
                enabled: !ctl.busy
                busy: ctl.busy
                text: "UPDATE"
                onActivated: ctl.submit()
            }
        }
    }
}
