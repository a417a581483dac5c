import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// The private browser: address bar and Tabs button on top, the proxy's state or the web views in the
// body, and the navigation toolbar at the bottom. The web engine is loaded only here, by a Loader, once
// the proxy is ready, so nothing of it is paid for before the browser opens.
ZPage {
    id: page
    objectName: "browserPage"

    property BrowserProxyPlatform proxy: null

    BrowserPageController {
        id: ctl
        entryId: page.entryId
        proxy: page.proxy
    }

    focus: true
    canGoBack: true
    bottomBarHeight: toolbar.height
    onBackRequested: Navigator.close(page.entryId)

    // No opening animation on this stack: the transition is over after the first frame.
    Component.onCompleted: Qt.callLater(ctl.markTransitionDone)

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // 1. Address bar and Tabs button.
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 8
            spacing: 8

            BackButton {
                objectName: "browserCloseButton"
                label: qsTrId("browserBack")
                onActivated: Navigator.close(page.entryId)
            }

            // The address bar reads left to right in every language.
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 44
                radius: Theme.radius
                color: Theme.surfaceRaised
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 4
                    spacing: 6
                    Label {
                        text: "\u2315"
                        color: Theme.textSecondary
                        font.pixelSize: Theme.fontSubtitle
                        Accessible.ignored: true
                    }
                    TextField {
                        id: address
                        objectName: "browserAddressField"
                        Layout.fillWidth: true
                        text: ctl.addressText
                        placeholderText: qsTrId("browserSearchHint")
                        Accessible.name: qsTrId("browserSearchHint")
                        horizontalAlignment: TextInput.AlignLeft
                        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                        selectByMouse: true
                        background: null
                        color: Theme.textPrimary
                        onTextEdited: ctl.addressText = text
                        onAccepted: { ctl.submitAddress(); focus = false }
                    }
                    ZButton {
                        objectName: "browserGoButton"
                        text: qsTrId("browserGo")
                        kind: ZButton.Quiet
                        onActivated: ctl.submitAddress()
                    }
                }
            }

            IconButton {
                id: tabsButton
                objectName: "browserTabsButton"
                text: ctl.tabs.count
                label: qsTrId("browserTabs")
                contentItem: Item {
                    implicitWidth: 26
                    implicitHeight: 26
                    Rectangle {
                        anchors.fill: parent
                        radius: 6
                        color: "transparent"
                        border.color: Theme.textPrimary
                        border.width: 1.6
                    }
                    Label {
                        objectName: "browserTabCount"
                        anchors.centerIn: parent
                        text: ctl.tabs.count
                        color: Theme.textPrimary
                        font.pixelSize: Theme.fontSmall
                        font.bold: true
                    }
                }
                onActivated: ctl.openTabSheet()
            }
        }

        // 2. Body.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Label {
                objectName: "browserProxyError"
                visible: ctl.proxyErrorId.length > 0
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, Theme.contentMaxWidth)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: ctl.proxyErrorId.length > 0 ? qsTrId(ctl.proxyErrorId) : ""
                color: Theme.textSecondary
                font.pixelSize: Theme.fontLarge
            }

            BusyIndicator {
                objectName: "browserSpinner"
                anchors.centerIn: parent
                visible: ctl.proxyErrorId.length === 0 && !ctl.browsing
                running: visible
            }

            Loader {
                id: views
                objectName: "browserViews"
                anchors.fill: parent
                active: ctl.browsing
                visible: ctl.browsing
                asynchronous: false
                source: Qt.resolvedUrl("../widgets/BrowserWebViews.qml")
                onLoaded: item.controller = ctl
            }

            ProgressBar {
                objectName: "browserProgress"
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                height: 3
                visible: ctl.browsing && ctl.progress > 0 && ctl.progress < 1
                from: 0
                to: 1
                value: ctl.progress
            }

            Rectangle {
                objectName: "browserErrorBanner"
                visible: ctl.browsing && ctl.loadError.length > 0
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.topMargin: 3
                implicitHeight: bannerText.implicitHeight + 20
                color: Theme.danger
                Label {
                    id: bannerText
                    objectName: "browserErrorText"
                    anchors.fill: parent
                    anchors.margins: 10
                    text: ctl.loadError
                    color: "white"
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
        }

        // 3. Toolbar.
        ToolBar {
            id: toolbar
            Layout.fillWidth: true
            background: Rectangle { color: Theme.surface }
            RowLayout {
                anchors.fill: parent
                IconButton {
                    objectName: "browserBackButton"
                    Layout.fillWidth: true
                    text: LayoutMirroring.enabled ? "\u2192" : "\u2190"
                    enabled: ctl.canGoBack
                    label: qsTrId("browserBack")
                    onActivated: ctl.goBack()
                }
                IconButton {
                    objectName: "browserForwardButton"
                    Layout.fillWidth: true
                    text: LayoutMirroring.enabled ? "\u2190" : "\u2192"
                    enabled: ctl.canGoForward
                    label: qsTrId("browserForward")
                    onActivated: ctl.goForward()
                }
                IconButton {
                    objectName: "browserReloadButton"
                    Layout.fillWidth: true
                    text: ctl.loading ? "\u2715" : "\u27F3"
                    enabled: ctl.browsing
                    label: ctl.loading ? qsTrId("browserStop") : qsTrId("browserReload")
                    onActivated: ctl.reloadOrStop()
                }
                IconButton {
                    objectName: "browserNewTabButton"
                    Layout.fillWidth: true
                    text: "+"
                    label: qsTrId("browserNewTab")
                    onActivated: ctl.newTab()
                }
            }
        }
    }
}
