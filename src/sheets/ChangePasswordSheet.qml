import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// Change Password: the current password and a new one twice; success ends the session.
ScrollingSheet {
    id: sheet
    objectName: "change_password_sheet"
    heightFraction: 0.75

    ChangePasswordSheetController {
        id: ctl
        entryId: sheet.entryId
    }
    Component.onCompleted: ctl.open()
    Component.onDestruction: ctl.close()

    SheetHeader {
        Layout.fillWidth: true
        icon: "\u{1F511}"
        title: qsTrId("changePasswordTitle")
        subtitle: qsTrId("changePasswordSubtitle")
    }

    PasswordField {
        fieldName: "change_password_current"
        Layout.fillWidth: true
        placeholderText: qsTrId("changePasswordCurrent")
        error: ctl.currentError
        onEdited: (value) => ctl.currentPassword = value
        onToggleRequested: obscured = !obscured
        onAccepted: ctl.submit()
    }
    PasswordField {
        fieldName: "change_password_new"
        Layout.fillWidth: true
        placeholderText: qsTrId("changePasswordNew")
        error: ctl.newError
        onEdited: (value) => ctl.newPassword = value
        onToggleRequested: obscured = !obscured
        onAccepted: ctl.submit()
    }
    PasswordField {
        fieldName: "change_password_confirm"
        Layout.fillWidth: true
        placeholderText: qsTrId("changePasswordConfirm")
        error: ctl.confirmError
        onEdited: (value) => ctl.confirmPassword = value
        onToggleRequested: obscured = !obscured
        onAccepted: ctl.submit()
    }

    MessageBox {
        objectName: "change_password_error"
        Layout.fillWidth: true
        visible: ctl.errorText.length > 0
        text: ctl.errorText
    }

    ZButton {
        objectName: "change_password_submit"
        Layout.fillWidth: true
        busy: ctl.busy
        text: qsTrId("changePasswordUpdate")
        onActivated: ctl.submit()
    }
}
