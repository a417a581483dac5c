import QtQuick
import Zembrio

// Asks before the user's AI server is deleted.
ConfirmDialog {
    objectName: "ai_delete_dialog"
    namePrefix: "ai_delete"
    title: qsTrId("aiBackendDeleteTitle")
    text: qsTrId("aiBackendDeleteMessage")
    confirmText: qsTrId("aiBackendDeleteButton")
}
