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

    LabeledPasswordField {
        name: "change_password_current"
        Layout.fillWidth: true
        label: qsTrId("changePasswordCurrent")
        error: ctl.currentError
        onEdited: ctl.currentPassword = text
        onAccepted: ctl.submit()
    }
    LabeledPasswordField {
        name: "change_password_new"
        Layout.fillWidth: true
        label: qsTrId("changePasswordNew")
        error: ctl.newError
        onEdited: ctl.newPassword = text
        onAccepted: ctl.submit()
    }
    LabeledPasswordField {
        name: "change_password_confirm"
        Layout.fillWidth: true
        label: qsTrId("changePasswordConfirm")
        error: ctl.confirmError
        onEdited: ctl.confirmPassword = text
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
