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
    // Opened from a reply's notification: the list shows that reply.
    property string revealMessageId: ""

    ChatPageController {
        id: ctl
        entryId: page.entryId
        initialText: page.initialText
        revealMessageId: page.revealMessageId
        onScrollToEndRequested: Qt.callLater(page.scrollToEnd)
        onRevealRequested: (row) => Qt.callLater(page.reveal, row)
        onDraftRestored: (text) => {
            input.text = text;
            input.cursorPosition = input.length;
        }
    }

    // Search: Ctrl+F opens the bar, Escape closes it (and only then leaves the page).
    Shortcut {
        sequences: [StandardKey.Find]
        enabled: page.isTopRoute && page.visible
        onActivated: page.openSearch()
    }
    Shortcut {
        sequences: [StandardKey.Cancel]
        enabled: ctl.search.active && page.isTopRoute && page.visible
        onActivated: page.closeSearch()
    }
    function openSearch() {
        ctl.search.open();
        searchField.forceActiveFocus();
        searchField.selectAll();
    }
    function closeSearch() {
        ctl.search.close();
        searchField.text = "";
        input.forceActiveFocus();
    }
    function reveal(row) {
        scrollAnimation.stop();
        list.positionViewAtIndex(row, ListView.Center);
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

    canGoBack: !ctl.search.active
    onBackRequested: ctl.close()
    bottomBarHeight: inputBar.height + 2 * inputBar.Layout.margins
    Component.onCompleted: {
        // A stored draft may already be in the field; a prompt the page was opened with comes first.
        if (page.initialText.length > 0)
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
                    objectName: "chatSearchButton"
                    // The symbol is a colour glyph of another height: the button keeps the menu's size.
                    implicitWidth: menuButton.implicitWidth
                    implicitHeight: menuButton.implicitHeight
                    font.pixelSize: Theme.fontBody
                    text: "\uD83D\uDD0D"
                    label: qsTrId("chatSearchOpen")
                    onActivated: page.openSearch()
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
                            objectName: "chatExport"
                            text: qsTrId("chatExport")
                            Accessible.name: text
                            onTriggered: ctl.exportConversation()
                        }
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

            // The search bar: the typed words, where the shown hit stands, older / newer, close.
            RowLayout {
                objectName: "chatSearchBar"
                Layout.fillWidth: true
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                visible: ctl.search.active
                spacing: 4
                TextField {
                    id: searchField
                    objectName: "chatSearchField"
                    Layout.fillWidth: true
                    placeholderText: qsTrId("chatSearchOpen")
                    Accessible.name: qsTrId("chatSearchOpen")
                    Accessible.description: ctl.search.status
                    color: Theme.textPrimary
                    onTextEdited: ctl.search.setText(text)
                    // Enter: the next (older) hit; Shift+Enter: back to the newer one.
                    Keys.onReturnPressed: (event) => {
                        if (event.modifiers & Qt.ShiftModifier)
                            ctl.search.previous();
                        else
                            ctl.search.submit();
                    }
                    Keys.onEnterPressed: (event) => Keys.returnPressed(event)
                }
                Label {
                    objectName: "chatSearchStatus"
                    text: ctl.search.status
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontCaption
                }
                IconButton {
                    objectName: "chatSearchOlder"
                    text: "\u25b2"
                    label: qsTrId("chatSearchOlder")
                    enabled: ctl.search.count > 0
                    onActivated: ctl.search.next()
                }
                IconButton {
                    objectName: "chatSearchNewer"
                    text: "\u25bc"
                    label: qsTrId("chatSearchNewer")
                    enabled: ctl.search.count > 0
                    onActivated: ctl.search.previous()
                }
                IconButton {
                    objectName: "chatSearchClose"
                    text: "\u2715"
                    label: qsTrId("chatSearchClose")
                    onActivated: page.closeSearch()
                }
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
                        onTextChanged: ctl.inputEdited(text)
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
