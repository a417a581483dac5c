import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// Delete Account: a warning, the password, a confirming dialog; then the account is gone and the
// sign-in screen is the only one.
ScrollingSheet {
    id: sheet
    objectName: "delete_account_sheet"
    heightFraction: 0.7

    DeleteAccountSheetController {
        id: ctl
    }
    Component.onCompleted: ctl.open()
    Component.onDestruction: ctl.close()

    SheetHeader {
        Layout.fillWidth: true
        icon: "\u{1F5D1}"
        iconColor: Theme.danger
        title: qsTrId("profileDeleteAccount")
        subtitle: qsTrId("deleteAccountSubtitle")
    }

    MessageBox {
        objectName: "delete_warning"
        Layout.fillWidth: true
        tone: Theme.danger
        text: qsTrId("deleteAccountWarning")
    }

    PasswordField {
        fieldName: "delete_password_field"
        Layout.fillWidth: true
        placeholderText: qsTrId("authPassword")
        onEdited: (value) => ctl.password = value
        onToggleRequested: obscured = !obscured
        onAccepted: ctl.submit()
    }

    Label {
        objectName: "delete_error"
        Layout.fillWidth: true
        visible: ctl.errorText.length > 0
        text: ctl.errorText
        color: Theme.danger
        wrapMode: Text.Wrap
    }

    ZButton {
        objectName: "delete_submit"
        Layout.fillWidth: true
        busy: ctl.busy
        kind: ZButton.Danger
        text: qsTrId("deleteAccountSubmit")
        onActivated: ctl.submit()
    }
}
