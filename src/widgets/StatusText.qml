import QtQuick
import QtQuick.Controls
import Zembrio

// The title and subtitle under the connect button, chosen by the tunnel state; a change fades out the
// old texts and fades in the new ones (300 ms in all).
Column {
    id: status
    property int connectionState: TunnelController.Disconnected
    property int shownState: TunnelController.Disconnected
    spacing: 6

    Component.onCompleted: shownState = connectionState
    onConnectionStateChanged: {
        if (!visible) {
            shownState = connectionState;
            return;
        }
        fade.restart();
    }

    function titleFor(state) {
        switch (state) {
        case TunnelController.Connecting: return qsTrId("homeConnecting");
        case TunnelController.Connected: return qsTrId("homeConnectionSecured");
        case TunnelController.Disconnecting: return qsTrId("homeDisconnecting");
        case TunnelController.Unknown: return qsTrId("homeStatusUnknown");
        default: return qsTrId("homeSecureConnection");
        }
    }
    function subtitleFor(state) {
        switch (state) {
        case TunnelController.Connecting: return qsTrId("homeEstablishingTunnel");
        case TunnelController.Connected: return qsTrId("homeTapDisconnect");
        case TunnelController.Disconnecting: return qsTrId("homeClosingTunnel");
        case TunnelController.Unknown: return qsTrId("homeTapCheckStatus");
        default: return qsTrId("homeTapSecure");
        }
    }

    SequentialAnimation {
        id: fade
        NumberAnimation { target: status; property: "opacity"; to: 0; duration: Theme.reduceMotion ? 0 : 150 }
        ScriptAction { script: status.shownState = status.connectionState }
        NumberAnimation { target: status; property: "opacity"; to: 1; duration: Theme.reduceMotion ? 0 : 150 }
        onRunningChanged: if (!running) { status.shownState = status.connectionState; status.opacity = 1 }
    }

    Label {
        objectName: "home_status_label"
        width: status.width
        horizontalAlignment: Text.AlignHCenter
        text: status.titleFor(status.shownState)
        color: status.shownState === TunnelController.Connected ? Theme.success : Theme.textPrimary
        font.pixelSize: Theme.fontSubtitle
        font.bold: true
        font.letterSpacing: 1
        wrapMode: Text.Wrap
    }
    Label {
        objectName: "home_status_subtitle"
        width: status.width
        horizontalAlignment: Text.AlignHCenter
        text: status.subtitleFor(status.shownState)
        color: Theme.textSecondary
        wrapMode: Text.Wrap
    }
}
