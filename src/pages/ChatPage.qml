import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// The conversation with the user's AI agent: the stored history, the agent's answers rendered as
// Markdown, a typing bubble while connecting or waiting, and the input bar.
ZPage {
    id: page
    objectName: "chatPage"
    property string initialText: ""

    ChatPageController {
        id: ctl
        entryId: page.entryId
        onScrollToEndRequested: Qt.callLater(page.scrollToEnd)
    }

    // The list runs bottom to top (newest first): its beginning is the end of the conversation.
    function scrollToEnd() {
        if (!list.visible)
            return;
        const from = list.contentY;
        list.positionViewAtBeginning();
        const to = list.contentY;
        // Far away (a burst of replies), it jumps: animating would build every bubble on the way.
        if (from === to || Math.abs(to - from) > 2 * list.height)
            return;
        list.contentY = from;
        scrollAnimation.stop();
        scrollAnimation.from = from;
        scrollAnimation.to = to;
        scrollAnimation.start();
    }
    function sendInput() {
        if (ctl.send(input.text))
            input.text = "";
    }

    canGoBack: true
    onBackRequested: ctl.close()
    bottomBarHeight: inputBar.height + 2 * inputBar.Layout.margins
    Component.onCompleted: {
        input.text = page.initialText;
        input.cursorPosition = input.length;
        input.forceActiveFocus();
    }

    NumberAnimation {
        id: scrollAnimation
        target: list
        property: "contentY"
        duration: Theme.reduceMotion ? 0 : 300
        easing.type: Easing.OutCubic
    }

    ResponsiveCenter {
        anchors.fill: parent
        maxWidth: Theme.chatMaxWidth

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            // Header: back, avatar, title and state, options.
            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 8
                spacing: 8
                BackButton {
                    objectName: "chatBackButton"
                    onActivated: ctl.close()
                }
                ChatAvatar {}
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Label {
                        objectName: "chatTitle"
                        Layout.fillWidth: true
                        text: qsTrId("aiAssistantTitle")
                        font.pixelSize: Theme.fontSubtitle
                        font.bold: true
                        color: Theme.textPrimary
                        elide: Text.ElideRight
                    }
                    Label {
                        objectName: "chatStatus"
                        Layout.fillWidth: true
                        text: ctl.connected ? qsTrId("chatConnected")
                                            : ctl.connecting ? qsTrId("chatConnecting") : qsTrId("chatDisconnected")
                        color: ctl.connected ? Theme.success : ctl.connecting ? Theme.textSecondary : Theme.warning
                        font.pixelSize: Theme.fontCaption
                        elide: Text.ElideRight
                    }
                }
                IconButton {
                    id: menuButton
                    objectName: "chatMenuButton"
                    text: "\u22ee"
                    label: qsTrId("chatOptions")
                    onActivated: optionsMenu.open()
                    Menu {
                        id: optionsMenu
                        y: menuButton.height
                        MenuItem {
                            objectName: "chatClearRecord"
                            text: qsTrId("chatClearRecord")
                            Accessible.name: text
                            onTriggered: ctl.clearHistory()
                        }
                    }
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.divider
            }

            // Why the chat is not connected, and a way to try again.
            RowLayout {
                objectName: "chatFailureRow"
                Layout.fillWidth: true
                Layout.margins: 10
                visible: ctl.failure.length > 0 && !ctl.connected
                spacing: 8
                Label {
                    objectName: "chatFailure"
                    Layout.fillWidth: true
                    text: ctl.failure
                    color: Theme.warning
                    wrapMode: Text.Wrap
                }
                ZButton {
                    objectName: "chatRetryButton"
                    kind: ZButton.Secondary
                    text: qsTrId("retry")
                    visible: ctl.canRetry
                    onActivated: ctl.retry()
                }
            }

            ListView {
                id: list
                objectName: "chatList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: ctl.history
                verticalLayoutDirection: ListView.BottomToTop
                spacing: 12
                topMargin: 12
                bottomMargin: 12
                boundsBehavior: Flickable.StopAtBounds
                activeFocusOnTab: true
                Accessible.role: Accessible.List
                Accessible.name: qsTrId("aiAssistantTitle")
                ScrollBar.vertical: ScrollBar {}
                // Older history comes in as the user scrolls near the top.
                onContentYChanged: if (ctl.history.hasOlder && contentHeight > height
                                       && contentY - originY < height / 2) ctl.loadOlder()
                onHeightChanged: Qt.callLater(page.scrollToEnd)

                delegate: ChatBubble {
                    width: ListView.view.width
                    controller: ctl
                }
                // The typing bubble sits after the newest message: the list's beginning.
                header: Item {
                    width: ListView.view.width
                    height: ctl.showTyping ? typing.height + 12 : 0
                    ChatTypingBubble {
                        id: typing
                        objectName: "chatTyping"
                        y: 12
                        x: 12
                        visible: ctl.showTyping
                    }
                }
            }

            // Input bar: grows from one to six lines, then scrolls.
            RowLayout {
                id: inputBar
                Layout.fillWidth: true
                Layout.margins: 10
                spacing: 8
                ScrollView {
                    id: inputScroll
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(input.implicitHeight,
                                                     input.topPadding + input.bottomPadding
                                                     + fontMetrics.lineSpacing * Theme.chatInputMaxLines)
                    TextArea {
                        id: input
                        objectName: "chatInput"
                        placeholderText: qsTrId("chatInputHint")
                        Accessible.name: qsTrId("chatInputHint")
                        wrapMode: TextEdit.Wrap
                        font.pixelSize: Theme.fontBody
                        color: Theme.textPrimary
                        // Return sends; Shift+Return keeps a line break.
                        Keys.onReturnPressed: (event) => {
                            if (event.modifiers & Qt.ShiftModifier) {
                                event.accepted = false;
                                return;
                            }
                            page.sendInput();
                        }
                        Keys.onEnterPressed: (event) => Keys.returnPressed(event)
                        // Tab moves on rather than typing a tab: a message has no use for one.
                        Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                        Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                        FontMetrics {
                            id: fontMetrics
                            font: input.font
                        }
                    }
                }
                IconButton {
                    objectName: "chatSendButton"
                    text: "\u27a4"
                    rotation: page.LayoutMirroring.enabled ? 180 : 0
                    flat: false
                    highlighted: true
                    label: qsTrId("chatSend")
                    onActivated: page.sendInput()
                }
            }
        }
    }
}
