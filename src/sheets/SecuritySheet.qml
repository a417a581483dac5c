import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// Security & Privacy: the two-factor state and the ways to the two-factor and change-password sheets.
ScrollingSheet {
    id: sheet
    objectName: "security_sheet"
    heightFraction: 0.55

    SecuritySheetController {
        id: ctl
    }
    Component.onCompleted: ctl.open()
    Component.onDestruction: ctl.close()

    SheetHeader {
        Layout.fillWidth: true
        icon: "\u{1F6E1}"
        title: qsTrId("profileSecurityPrivacy")
        subtitle: qsTrId("securitySubtitle")
    }

    MessageBox {
        objectName: "security_error"
        Layout.fillWidth: true
        visible: ctl.errorText.length > 0
        text: ctl.errorText
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: rows.implicitHeight
        radius: Theme.radius
        color: Theme.surfaceRaised
        border.color: Theme.divider

        ColumnLayout {
            id: rows
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0

            MenuRow {
                id: twoFactorRow
                objectName: "security_two_factor_row"
                Layout.fillWidth: true
                glyph: "\u25A6"
                label: qsTrId("twoFactorTitle")
                subtitle: ctl.loading ? qsTrId("securityCheckingStatus")
                        : ctl.twoFactorState === SecuritySheetController.On ? qsTrId("securityTwoFactorEnabledManage")
                        : qsTrId("securityTwoFactorOffProtect")
                value: !ctl.loading && ctl.twoFactorState === SecuritySheetController.On ? qsTrId("securityOn") : ""
                valueColor: Theme.accent
                showChevron: !ctl.loading && ctl.twoFactorState !== SecuritySheetController.On
                busy: ctl.loading
                enabled: !ctl.loading
                onActivated: ctl.openTwoFactor()
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.divider
            }
            MenuRow {
                objectName: "security_change_password_row"
                Layout.fillWidth: true
                glyph: "\u{1F511}"
                label: qsTrId("changePasswordTitle")
                subtitle: qsTrId("securityChangePasswordSubtitle")
                onActivated: ctl.openChangePassword()
            }
        }
    }
}
