import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// A new password after an accepted reset code.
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

    // A field message under an input, shown only after a submit found the field invalid.
    component FieldMessage: Label {
        property string key
        visible: key.length > 0
        text: key.length > 0 ? qsTrId(key) : ""
        color: Theme.danger
        font.pixelSize: Theme.fontCaption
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
                // Wraps rather than widening the column past the window (Spanish, Russian).
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: qsTrId("resetTitle")
                font.pixelSize: Theme.fontHeading
                font.bold: true
                color: Theme.textPrimary
            }
            Label {
                objectName: "resetText"
                Layout.fillWidth: true
                Layout.bottomMargin: 8
                wrapMode: Text.Wrap
                text: qsTrId("resetText").arg(ctl.email)
                color: Theme.textSecondary
            }
            PasswordField {
                id: passwordField
                Layout.fillWidth: true
                fieldName: "resetPasswordField"
                toggleName: "resetPasswordEye"
                placeholderText: qsTrId("resetNewPassword")
                obscured: ctl.passwordObscured
                text: ctl.password
                onEdited: (value) => ctl.password = value
                onToggleRequested: ctl.passwordObscured = !ctl.passwordObscured
                onAccepted: confirmField.focusInput()
                Component.onCompleted: focusInput()
            }
            FieldMessage {
                objectName: "resetPasswordError"
                key: ctl.passwordError
            }
            PasswordField {
                id: confirmField
                Layout.fillWidth: true
                fieldName: "resetConfirmField"
                toggleName: "resetConfirmEye"
                placeholderText: qsTrId("resetConfirmPassword")
                obscured: ctl.confirmObscured
                text: ctl.confirmPassword
                onEdited: (value) => ctl.confirmPassword = value
                onToggleRequested: ctl.confirmObscured = !ctl.confirmObscured
                onAccepted: ctl.submit()
            }
            FieldMessage {
                objectName: "resetConfirmError"
                key: ctl.confirmError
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
                    text: ctl.errorKey.length > 0 ? qsTrId(ctl.errorKey) : ctl.errorText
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
                text: qsTrId("resetSubmit")
                onActivated: ctl.submit()
            }
        }
    }
}
