import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// Authenticator (2FA): the state with the way to turn it on (scan, or type the key, then a code) or
// off (a code again).
ScrollingSheet {
    id: sheet
    objectName: "two_factor_sheet"
    heightFraction: 0.8

    property bool twoFactorOn: false

    TwoFactorSheetController {
        id: ctl
        enabled: sheet.twoFactorOn
    }
    Component.onCompleted: ctl.open()
    Component.onDestruction: ctl.close()

    // The code field, shared by enrolment and removal.
    // Inline components do not see this file's ids: the controller is handed in.
    component CodeField: TextField {
        required property TwoFactorSheetController controller
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 220
        horizontalAlignment: TextInput.AlignHCenter
        placeholderText: "\u2022\u2022\u2022\u2022\u2022\u2022"
        inputMethodHints: Qt.ImhDigitsOnly
        font.pixelSize: Theme.fontIcon
        font.letterSpacing: 6
        text: controller.code
        Accessible.name: qsTrId("twoFactorEnterCode")
        onTextEdited: controller.code = text
    }
    component ErrorLine: Label {
        required property TwoFactorSheetController controller
        Layout.fillWidth: true
        visible: controller.errorText.length > 0
        text: controller.errorText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: Theme.danger
    }
    SheetHeader {
        Layout.fillWidth: true
        icon: "\u25A6"
        title: qsTrId("twoFactorTitle")
        subtitle: qsTrId("twoFactorSubtitle")
    }

    // Idle: the state and the one action.
    ColumnLayout {
        objectName: "two_factor_idle"
        Layout.fillWidth: true
        visible: ctl.stage === TwoFactorSheetController.Idle
        spacing: 14

        MessageBox {
            objectName: "two_factor_status"
            Layout.fillWidth: true
            tone: ctl.enabled ? Theme.accent : Theme.warning
            icon: ctl.enabled ? "\u2714" : "\u{1F513}"
            text: qsTrId("twoFactorAuthenticatorStatus").arg(ctl.enabled ? qsTrId("securityOn") : qsTrId("notificationsOff"))
                  + "\n" + (ctl.enabled ? qsTrId("twoFactorOnDescription") : qsTrId("twoFactorOffDescription"))
        }
        ErrorLine {
            controller: ctl
            objectName: "two_factor_idle_error"
        }
        ZButton {
            Layout.fillWidth: true
            busy: ctl.busy
            objectName: ctl.enabled ? "two_factor_turn_off" : "two_factor_setup"
            kind: ctl.enabled ? ZButton.Danger : ZButton.Primary
            text: ctl.enabled ? qsTrId("twoFactorTurnOff") : qsTrId("twoFactorSetup")
            onActivated: {
                if (ctl.enabled)
                    ctl.removalStep();
                else
                    ctl.startEnrollment();
            }
        }
    }

    // Enrolling: scan or type the key, then a code.
    ColumnLayout {
        objectName: "two_factor_enrolling"
        Layout.fillWidth: true
        visible: ctl.stage === TwoFactorSheetController.Enrolling
        spacing: 12

        Label {
            Layout.fillWidth: true
            text: qsTrId("twoFactorScanCodeStep")
            color: Theme.textPrimary
            wrapMode: Text.Wrap
        }
        // The white field is the code's quiet zone; the image carries one of its own too.
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 232
            implicitHeight: 232
            color: "white"
            radius: 8
            visible: ctl.qrSource.length > 0
            Image {
                objectName: "two_factor_qr"
                anchors.centerIn: parent
                width: 216
                height: 216
                source: ctl.qrSource
                sourceSize: Qt.size(216, 216)
                cache: false
                smooth: false
                fillMode: Image.PreserveAspectFit
                Accessible.role: Accessible.Graphic
                Accessible.name: qsTrId("twoFactorQrCode")
            }
        }
        Label {
            Layout.fillWidth: true
            text: qsTrId("twoFactorManualKeyPrompt")
            color: Theme.textSecondary
            wrapMode: Text.Wrap
        }
        RowButton {
            id: secretRow
            objectName: "two_factor_secret"
            Layout.fillWidth: true
            text: ctl.groupedSecret
            Accessible.name: qsTrId("twoFactorCopySecret")
            Accessible.description: ctl.groupedSecret
            onActivated: ctl.copySecret()
            background: Rectangle {
                radius: 10
                color: secretRow.down ? Theme.accentSoft : Theme.background
                border.color: secretRow.visualFocus ? Theme.accent : Theme.divider
            }
            contentItem: RowLayout {
                spacing: 10
                Label {
                    Layout.fillWidth: true
                    text: ctl.groupedSecret
                    font.family: "monospace"
                    font.pixelSize: Theme.fontLarge
                    color: Theme.textPrimary
                    wrapMode: Text.WrapAnywhere
                    // A key reads left to right in every language.
                    LayoutMirroring.enabled: false
                    horizontalAlignment: Text.AlignLeft
                }
                Label {
                    text: "\u{1F4CB}"
                    color: Theme.accent
                    font.pixelSize: Theme.fontEmphasis
                    Accessible.ignored: true
                }
            }
        }
        Label {
            Layout.fillWidth: true
            text: qsTrId("twoFactorEnterCodeStep")
            color: Theme.textPrimary
            wrapMode: Text.Wrap
        }
        CodeField {
            controller: ctl
            objectName: "two_factor_code_field"
            onAccepted: ctl.verify()
        }
        ErrorLine {
            controller: ctl
            objectName: "two_factor_error"
        }
        ZButton {
            Layout.fillWidth: true
            busy: ctl.busy
            objectName: "two_factor_verify"
            text: qsTrId("twoFactorVerifyEnable")
            onActivated: ctl.verify()
        }
    }

    // Confirming the removal with a code.
    ColumnLayout {
        objectName: "two_factor_confirming"
        Layout.fillWidth: true
        visible: ctl.stage === TwoFactorSheetController.Confirming
        spacing: 12

        MessageBox {
            Layout.fillWidth: true
            tone: Theme.warning
            text: qsTrId("twoFactorDisableConfirm")
        }
        CodeField {
            controller: ctl
            objectName: "two_factor_disable_code_field"
            onAccepted: ctl.removalStep()
        }
        ErrorLine {
            controller: ctl
            objectName: "two_factor_disable_error"
        }
        ZButton {
            Layout.fillWidth: true
            busy: ctl.busy
            objectName: "two_factor_disable_submit"
            kind: ZButton.Danger
            text: qsTrId("twoFactorTurnOffButton")
            onActivated: ctl.removalStep()
        }
    }
}
