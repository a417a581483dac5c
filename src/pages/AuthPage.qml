import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// Sign-in and registration by e-mail and password.
ZPage {
    id: page
    objectName: "authPage"

    AuthPageController {
        id: ctl
        entryId: page.entryId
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

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.implicitHeight + 64)
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}

        ResponsiveCenter {
            width: flick.width
            height: flick.contentHeight
            maxWidth: Theme.contentMaxWidth

            Rectangle {
                id: card
                objectName: "authCard"
                anchors.centerIn: parent
                width: parent.width - 32
                implicitHeight: form.implicitHeight + 48
                radius: Theme.radius
                color: Theme.surface

                ColumnLayout {
                    id: form
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 24
                    spacing: 10

                    // Headings wrap: a longer one (Spanish, Russian at a large text size) would widen the
                    // card past the window.
                    Label {
                        objectName: "authHeading"
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: ctl.registerMode ? qsTrId("authJoinUs") : qsTrId("authWelcome")
                        font.pixelSize: Theme.fontHeading
                        font.bold: true
                        color: Theme.textPrimary
                    }
                    Label {
                        objectName: "authSubtitle"
                        Layout.fillWidth: true
                        Layout.bottomMargin: 8
                        wrapMode: Text.Wrap
                        text: ctl.registerMode ? qsTrId("authRegisterSubtitle") : qsTrId("authSignInSubtitle")
                        color: Theme.textSecondary
                    }

                    TextField {
                        id: emailField
                        objectName: "auth_email_field"
                        Layout.fillWidth: true
                        // The field's name while it waits; a sample address once the cursor is in it.
                        placeholderText: activeFocus ? qsTrId("authEmailSample") : qsTrId("authEmail")
                        Accessible.name: qsTrId("authEmail")
                        text: ctl.email
                        onTextEdited: ctl.email = text
                        maximumLength: FieldLimits.email
                        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                        focus: true
                        onAccepted: passwordField.focusInput()
                    }
                    LimitNote {
                        objectName: "auth_email_field_limit"
                        field: emailField
                    }
                    FieldMessage {
                        objectName: "authEmailError"
                        key: ctl.emailError
                    }

                    PasswordField {
                        id: passwordField
                        Layout.fillWidth: true
                        fieldName: "auth_password_field"
                        toggleName: "authPasswordEye"
                        placeholderText: qsTrId("authPassword")
                        obscured: ctl.passwordObscured
                        text: ctl.password
                        onEdited: (value) => ctl.password = value
                        onToggleRequested: ctl.passwordObscured = !ctl.passwordObscured
                        onAccepted: {
                            if (ctl.registerMode)
                                confirmField.focusInput()
                            else
                                ctl.submit()
                        }
                    }
                    FieldMessage {
                        objectName: "authPasswordError"
                        key: ctl.passwordError
                    }

                    PasswordField {
                        id: confirmField
                        Layout.fillWidth: true
                        visible: ctl.registerMode
                        fieldName: "auth_confirm_password_field"
                        toggleName: "authConfirmEye"
                        placeholderText: qsTrId("authConfirmPassword")
                        obscured: ctl.confirmObscured
                        text: ctl.confirmPassword
                        onEdited: (value) => ctl.confirmPassword = value
                        onToggleRequested: ctl.confirmObscured = !ctl.confirmObscured
                        onAccepted: ctl.submit()
                    }
                    FieldMessage {
                        objectName: "authConfirmError"
                        key: ctl.registerMode ? ctl.confirmError : ""
                    }

                    LinkButton {
                        objectName: "authForgotPasswordLink"
                        Layout.alignment: Qt.AlignRight
                        visible: !ctl.registerMode
                        text: qsTrId("authForgotPassword")
                        onActivated: ctl.forgotPassword()
                    }

                    Rectangle {
                        objectName: "authErrorBox"
                        Layout.fillWidth: true
                        visible: ctl.errorKey.length > 0 || ctl.errorText.length > 0
                        implicitHeight: errorLabel.implicitHeight + 20
                        radius: 8
                        color: "#33FF5A6A"
                        border.color: Theme.danger
                        Label {
                            id: errorLabel
                            objectName: "authErrorText"
                            anchors.fill: parent
                            anchors.margins: 10
                            text: ctl.errorKey.length > 0 ? qsTrId(ctl.errorKey) : ctl.errorText
                            wrapMode: Text.Wrap
                            color: Theme.textPrimary
                        }
                    }

                    ZButton {
                        objectName: "auth_submit_button"
                        Layout.fillWidth: true
                        Layout.topMargin: 6
                        enabled: !ctl.busy
                        busy: ctl.busy
                        text: qsTrId("authGo")
                        onActivated: ctl.submit()
                    }

                    // Legal notice, register mode only.
                    Flow {
                        objectName: "authLegalNotice"
                        Layout.fillWidth: true
                        visible: ctl.registerMode
                        Label {
                            text: qsTrId("authTermsNoticePrefix")
                            color: Theme.textSecondary
                            font.pixelSize: Theme.fontCaption
                        }
                        LinkButton {
                            objectName: "authTermsLink"
                            text: qsTrId("authTermsNoticeTerms")
                            font.pixelSize: Theme.fontCaption
                            padding: 0
                            underline: true
                            onActivated: ctl.openTerms()
                        }
                        Label {
                            text: qsTrId("authTermsNoticeConnector")
                            color: Theme.textSecondary
                            font.pixelSize: Theme.fontCaption
                        }
                        LinkButton {
                            objectName: "authPrivacyLink"
                            text: qsTrId("authTermsNoticePrivacy")
                            font.pixelSize: Theme.fontCaption
                            padding: 0
                            underline: true
                            onActivated: ctl.openPrivacy()
                        }
                        Label {
                            text: qsTrId("authTermsNoticeSuffix")
                            color: Theme.textSecondary
                            font.pixelSize: Theme.fontCaption
                        }
                    }

                    // The mode switch: the question and the link read as one link.
                    LinkButton {
                        id: modeToggle
                        objectName: "authModeToggle"
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: 6
                        // The link goes to a second line when the question and it do not fit (Russian at
                        // a large text size) instead of widening the form.
                        Layout.maximumWidth: form.width
                        text: (ctl.registerMode ? qsTrId("authHaveAccount") : qsTrId("authNoAccount"))
                              + (ctl.registerMode ? qsTrId("authSignIn") : qsTrId("authRegister"))
                        onActivated: ctl.toggleMode()
                        contentItem: Flow {
                            Label {
                                text: ctl.registerMode ? qsTrId("authHaveAccount") : qsTrId("authNoAccount")
                                color: Theme.textSecondary
                                font.pixelSize: modeToggle.font.pixelSize
                            }
                            Label {
                                objectName: "authModeLink"
                                text: ctl.registerMode ? qsTrId("authSignIn") : qsTrId("authRegister")
                                color: Theme.accent
                                font.pixelSize: modeToggle.font.pixelSize
                                font.bold: true
                                font.underline: modeToggle.hovered
                            }
                        }
                    }
                }
            }
        }
    }
}
