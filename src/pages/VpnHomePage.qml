import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// The hub after sign-in: greeting and actions, the connect button with its status, and the sheet
// whose tabs appear while the tunnel is connected.
ZPage {
    id: page
    objectName: "vpnHomePage"

    VpnHomePageController {
        id: ctl
        entryId: page.entryId
        // Attached to the page: a plain object has no window of its own.
        visible: page.visible && page.Window.visibility !== Window.Hidden
                 && page.Window.visibility !== Window.Minimized
    }

    readonly property bool narrow: width < 430
    // The connect area ends where the open sheet begins, so the button stays in view when connected.
    readonly property real connectAreaBottom: height * (1 - 0.46)

    ResponsiveCenter {
        id: content
        anchors.fill: parent
        maxWidth: Theme.contentMaxWidth

        Item {
            anchors.fill: parent

            GridLayout {
                id: header
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 20
                columns: page.narrow ? 1 : 2
                rowSpacing: 12
                columnSpacing: 12

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        objectName: "homeWelcomeBack"
                        Layout.fillWidth: true
                        text: qsTrId("homeWelcomeBack")
                        color: Theme.textSecondary
                        elide: Text.ElideRight
                    }
                    Label {
                        objectName: "homeGreeting"
                        Layout.fillWidth: true
                        text: qsTrId("homeHiUser").arg(ctl.displayName.length > 0 ? ctl.displayName : qsTrId("homeThere"))
                        color: Theme.textPrimary
                        font.pixelSize: Theme.fontIcon
                        font.bold: true
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }

                RowLayout {
                    Layout.alignment: page.narrow ? Qt.AlignLeft : Qt.AlignRight
                    spacing: 8

                    // Disabled buttons take no hover, so the tooltip listens on a wrapper.
                    Item {
                        implicitWidth: browserButton.implicitWidth
                        implicitHeight: browserButton.implicitHeight
                        HoverHandler { id: browserHover }
                        IconButton {
                            id: browserButton
                            objectName: "homeBrowserButton"
                            anchors.fill: parent
                            flat: false
                            enabled: ctl.browserAvailable
                            opacity: enabled ? 1 : 0.45
                            label: ctl.browserAvailable ? qsTrId("homeBrowser") : qsTrId("homeBrowserUnavailable")
                            ToolTip.visible: browserHover.hovered
                            icon.width: 0
                            contentItem: Item {
                                implicitWidth: 24
                                implicitHeight: 24
                                LineIcon {
                                    anchors.centerIn: parent
                                    width: 20; height: 20
                                    shape: LineIcon.Globe
                                    color: Theme.textPrimary
                                    lineWidth: 1.5
                                }
                            }
                            onActivated: ctl.openBrowser()
                        }
                    }

                    IconButton {
                        id: profileButton
                        objectName: "homeProfileButton"
                        flat: false
                        label: qsTrId("profileAccount")
                        contentItem: Item {
                            implicitWidth: 24
                            implicitHeight: 24
                            LineIcon {
                                anchors.centerIn: parent
                                width: 20; height: 20
                                shape: LineIcon.Person
                                color: Theme.textPrimary
                                lineWidth: 1.6
                            }
                        }
                        onActivated: ctl.openProfile()
                    }
                }
            }

            Item {
                id: connectArea
                anchors.top: header.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                height: Math.max(0, page.connectAreaBottom - header.y - header.height)

                ColumnLayout {
                    anchors.centerIn: parent
                    width: parent.width - 40
                    spacing: 18

                    ConnectButton {
                        objectName: "home_connect_button"
                        Layout.alignment: Qt.AlignHCenter
                        connectionState: TunnelController.state
                        stateText: status.titleFor(TunnelController.state)
                        diameter: Math.max(88, Math.min(220, content.width * 0.45,
                                                        connectArea.height - status.implicitHeight - 40))
                        onActivated: TunnelController.toggle()
                    }

                    StatusText {
                        id: status
                        Layout.fillWidth: true
                        connectionState: TunnelController.state
                    }
                }
            }
        }
    }

    BottomSheetContent {
        id: sheet
        objectName: "homeSheet"
        controller: ctl
        availableHeight: page.height
        width: Math.min(page.width, Theme.contentMaxWidth + 40)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
    }
}
