import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// The account hub: who is signed in, the account and settings rows, sign-out and deletion.
ScrollingSheet {
    id: sheet
    objectName: "profileSheet"
    heightFraction: 0.8

    ProfileSheetController {
        id: ctl
        entryId: sheet.entryId
    }
    Component.onCompleted: ctl.open()
    Component.onDestruction: ctl.close()

    // Who is signed in.
    Rectangle {
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: 72
        implicitHeight: 72
        radius: 36
        color: Theme.accentSoft
        Label {
            anchors.centerIn: parent
            text: "\u{1F464}"
            font.pixelSize: Theme.fontDisplay
            color: Theme.textPrimary
            Accessible.ignored: true
        }
    }
    Label {
        objectName: "profile_name"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        text: ctl.displayName.length > 0 ? ctl.displayName : qsTrId("profileAccount")
        font.pixelSize: Theme.fontTitle
        font.bold: true
        color: Theme.textPrimary
        elide: Text.ElideRight
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Label {
        objectName: "profile_email"
        Layout.fillWidth: true
        visible: text.length > 0
        horizontalAlignment: Text.AlignHCenter
        text: ctl.email
        color: Theme.textSecondary
        elide: Text.ElideMiddle
    }

    // The menu, one row per entry with dividers between.
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: menu.implicitHeight
        radius: Theme.radius
        color: Theme.surfaceRaised
        border.color: Theme.divider

        ColumnLayout {
            id: menu
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0

            Repeater {
                model: [
                    { action: "devices", icon: "\u{1F4BB}", name: "profile_devices_row", label: qsTrId("profileDevices") },
                    { action: "security", icon: "\u{1F6E1}", name: "profile_security_row", label: qsTrId("profileSecurityPrivacy") },
                    { action: "notifications", icon: "\u{1F514}", name: "profile_notifications_row", label: qsTrId("profileNotifications") },
                    { action: "language", icon: "\u{1F310}", name: "profile_language_row", label: qsTrId("language") },
                    { action: "helpSupport", icon: "\u2753", name: "profile_help_row", label: qsTrId("profileHelpSupport") },
                    { action: "tweaks", icon: "\u{1F527}", name: "profile_tweaks_row", label: qsTrId("profileTweaks") },
                    { action: "about", icon: "\u2139", name: "profile_about_row", label: qsTrId("profileAbout") }
                ]
                delegate: ColumnLayout {
                    id: entry
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    spacing: 0
                    visible: modelData.action !== "tweaks" || ctl.isTestUser

                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: Theme.divider
                        visible: entry.index > 0
                    }
                    MenuRow {
                        objectName: entry.modelData.name
                        Layout.fillWidth: true
                        glyph: entry.modelData.icon
                        label: entry.modelData.label
                        value: entry.modelData.action === "language"
                               ? AppLocaleController.labelForTag(AppLocaleController.localeTag) : ""
                        onActivated: ctl.openRow(entry.modelData.action)
                    }
                }
            }
        }
    }

    ZButton {
        id: signOut
        objectName: "profile_sign_out"
        Layout.fillWidth: true
        kind: ZButton.Secondary
        text: qsTrId("profileSignOut")
        onActivated: ctl.signOut()
        contentItem: Label {
            text: "\u21AA  " + signOut.text
            color: Theme.danger
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            implicitHeight: 44
            radius: 10
            color: signOut.down ? Qt.rgba(1, 0.35, 0.4, 0.15) : "transparent"
            border.color: Theme.danger
            border.width: 1
            FocusRing {
                target: signOut
                radius: parent.radius
            }
        }
    }
    ZButton {
        id: deleteAccount
        objectName: "profile_delete_account"
        Layout.alignment: Qt.AlignHCenter
        kind: ZButton.Quiet
        text: qsTrId("profileDeleteAccount")
        onActivated: ctl.openDeleteAccount()
        contentItem: Label {
            text: "\u{1F5D1}  " + deleteAccount.text
            color: Theme.danger
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
}
