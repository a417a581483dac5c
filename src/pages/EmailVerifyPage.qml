import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// The six-digit e-mail code: six boxes over one invisible input.
ZPage {
    id: page
    objectName: "emailVerifyPage"

    property string email
    property string purpose: "register"
    property bool sendCodeOnOpen: false

    canGoBack: true
    onBackRequested: ctl.back()

    EmailVerifyPageController {
        id: ctl
        entryId: page.entryId
        email: page.email
        purpose: page.purpose
        sendCodeOnOpen: page.sendCodeOnOpen
    }

    Connections {
        target: ctl
        function onFocusRequested() { codeField.forceActiveFocus() }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 64)
        boundsBehavior: Flickable.StopAtBounds

        ResponsiveCenter {
            width: flick.width
            height: flick.contentHeight
            maxWidth: Theme.contentMaxWidth

            ColumnLayout {
                id: column
                anchors.centerIn: parent
                width: parent.width - 48
                spacing: 14

                Label {
                    objectName: "verifyTitle"
                    Layout.fillWidth: true
                    text: ctl.purpose === "reset" ? qsTrId("verifyResetTitle") : qsTrId("verifyEmailTitle")
                    font.pixelSize: Theme.fontHeading
                    font.bold: true
                    wrapMode: Text.Wrap
                    color: Theme.textPrimary
                }
                Label {
                    objectName: "verifySubtitle"
                    Layout.fillWidth: true
                    text: (ctl.purpose === "reset" ? qsTrId("verifyResetSubtitle")
                                                   : qsTrId("verifyEmailSubtitle")).arg(ctl.email)
                    wrapMode: Text.Wrap
                    color: Theme.textSecondary
                }

                // The code input.
                Item {
                    objectName: "verifyCodeInput"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 8
                    implicitWidth: boxes.implicitWidth
                    implicitHeight: boxes.implicitHeight

                    Row {
                        id: boxes
                        spacing: 10
                        Repeater {
                            model: 6
                            delegate: Rectangle {
                                required property int index
                                readonly property bool current: codeField.activeFocus
                                                                && index === Math.min(ctl.code.length, 5)
                                objectName: "verifyDigit" + index
                                width: 46
                                height: 56
                                radius: 10
                                color: Theme.surface
                                border.width: current ? 2 : 1
                                border.color: current ? Theme.accent : Theme.divider
                                Label {
                                    objectName: "digitText"
                                    anchors.centerIn: parent
                                    text: ctl.code.length > index ? ctl.code.charAt(index) : ""
                                    font.pixelSize: Theme.fontHeadline
                                    font.bold: true
                                    color: Theme.textPrimary
                                }
                            }
                        }
                    }

                    // Takes the typing; never seen. Digits are filtered by the controller so that a
                    // pasted "123-456" keeps its six digits.
                    TextInput {
                        id: codeField
                        objectName: "verifyCodeField"
                        anchors.fill: parent
                        opacity: 0
                        color: "transparent"
                        selectionColor: "transparent"
                        selectedTextColor: "transparent"
                        cursorVisible: false
                        cursorDelegate: Item {}
                        inputMethodHints: Qt.ImhDigitsOnly
                        activeFocusOnTab: true
                        Accessible.role: Accessible.EditableText
                        Accessible.name: qsTrId("verifyCodeLabel")
                        enabled: !ctl.busy
                        text: ctl.code
                        onTextEdited: ctl.code = text
                    }
                }

                Rectangle {
                    objectName: "verifyErrorBox"
                    Layout.fillWidth: true
                    visible: ctl.errorKey.length > 0 || ctl.errorText.length > 0
                    implicitHeight: errorLabel.implicitHeight + 20
                    radius: 8
                    color: "#33FF5A6A"
                    border.color: Theme.danger
                    Label {
                        id: errorLabel
                        objectName: "verifyErrorText"
                        anchors.fill: parent
                        anchors.margins: 10
                        text: ctl.errorKey.length > 0 ? qsTrId(ctl.errorKey) : ctl.errorText
                        wrapMode: Text.Wrap
                        color: Theme.textPrimary
                    }
                }

                BusyIndicator {
                    objectName: "verifySpinner"
                    Layout.alignment: Qt.AlignHCenter
                    visible: ctl.busy
                    running: visible && page.visible
                }
                Label {
                    objectName: "verifyResendCountdown"
                    Layout.alignment: Qt.AlignHCenter
                    visible: !ctl.busy && ctl.resendSeconds > 0
                    text: qsTrId("verifyResendIn").arg(ctl.resendSeconds)
                    color: Theme.textSecondary
                }
                LinkButton {
                    objectName: "verifyResendLink"
                    Layout.alignment: Qt.AlignHCenter
                    visible: !ctl.busy && !ctl.resending && ctl.resendSeconds === 0
                    text: qsTrId("verifyResendCode")
                    underline: true
                    onActivated: ctl.resend()
                }
                LinkButton {
                    objectName: "verifyBackLink"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 8
                    text: qsTrId("verifyBack")
                    color: Theme.textSecondary
                    onActivated: ctl.back()
                }
            }
        }
    }
}
