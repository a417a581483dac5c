import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// The AI tab's way into the chat: "Open chat" when the user's AI server is ready, "Reserve" when there
// is none. Reads the server's state each time it is shown.
ColumnLayout {
    id: entry
    spacing: 8

    AiChatEntryController {
        id: ctl
    }
    onVisibleChanged: if (visible) ctl.refresh()
    Component.onCompleted: if (visible) ctl.refresh()

    Label {
        Layout.fillWidth: true
        visible: ctl.state !== AiChatEntryController.Ready && ctl.state !== AiChatEntryController.Unknown
        text: ctl.state === AiChatEntryController.Missing ? qsTrId("aiBackendReserveSubtitle")
            : ctl.state === AiChatEntryController.Provisioning ? qsTrId("aiBackendSettingUpSubtitle")
            : qsTrId("aiBackendUnavailableSubtitle")
        color: Theme.textSecondary
        wrapMode: Text.Wrap
    }
    Label {
        objectName: "aiReserveFailed"
        Layout.fillWidth: true
        visible: ctl.reserveFailed
        text: qsTrId("aiBackendReserveFailed")
        color: Theme.danger
        wrapMode: Text.Wrap
    }
    Button {
        objectName: "aiOpenChatButton"
        Layout.fillWidth: true
        highlighted: true
        visible: ctl.state === AiChatEntryController.Ready
        text: qsTrId("chatOpen")
        Accessible.name: text
        onClicked: if (TapGuard.isTopRoute(this)) ctl.openChat()
    }
    Button {
        objectName: "aiReserveButton"
        Layout.fillWidth: true
        highlighted: true
        visible: ctl.state === AiChatEntryController.Missing
        enabled: !ctl.busy
        text: qsTrId("aiBackendReserveButton")
        Accessible.name: text
        onClicked: if (TapGuard.isTopRoute(this)) ctl.reserve()
    }
    Button {
        objectName: "aiRefreshButton"
        Layout.fillWidth: true
        flat: true
        visible: ctl.state === AiChatEntryController.Provisioning || ctl.state === AiChatEntryController.Unavailable
        enabled: !ctl.busy
        text: qsTrId("refresh")
        Accessible.name: text
        onClicked: if (TapGuard.isTopRoute(this)) ctl.refresh()
    }
}
