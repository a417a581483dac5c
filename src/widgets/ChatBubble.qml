import QtQuick
import Zembrio

// One bubble of the chat list: the user's on the trailing side as plain text, the agent's on the
// leading side beside the avatar, rendered as Markdown, each reply joined into it in a paragraph of its
// own. The text can be selected and copied. Kept to plain items and anchors: a screenful of these is
// built when the chat opens.
Item {
    id: bubble
    required property string messageId
    required property string text
    required property var pieces
    required property bool isMe
    required property string timeLabel
    required property int ordinal
    // A search or a notification points at this bubble.
    required property bool marked
    property ChatPageController controller
    readonly property real maxTextWidth: Math.max(40, (width - 24 - (isMe ? 0 : Theme.chatAvatarSize + 8)) * 0.85 - 24)

    objectName: "chatBubble_" + ordinal
    implicitHeight: frame.height + stamp.height + 4

    // Fills the text field's document; a reply joined later is added, never the whole bubble again.
    // The document is handed over once the text field is complete: completing sets its (empty) text.
    ChatBubbleText {
        id: filler
        objectName: "chatBubbleText"
        markdown: !bubble.isMe
        pieces: bubble.pieces
    }
    Component.onCompleted: filler.document = body.textDocument

    ChatAvatar {
        id: avatar
        visible: !bubble.isMe
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.top: parent.top
    }
    Rectangle {
        id: frame
        anchors.top: parent.top
        anchors.left: bubble.isMe ? undefined : avatar.right
        anchors.leftMargin: 8
        anchors.right: bubble.isMe ? parent.right : undefined
        anchors.rightMargin: 12
        width: body.width + 24
        height: body.height + 16
        radius: Theme.radius
        color: bubble.isMe ? Theme.accentSoft : Theme.surfaceRaised
        border.width: bubble.marked ? 2 : 0
        border.color: Theme.accent

        TextEdit {
            id: body
            objectName: bubble.isMe ? "chatUserText" : "chatAgentText"
            x: 12
            y: 8
            width: Math.min(implicitWidth, bubble.maxTextWidth)
            readOnly: true
            selectByMouse: true
            selectByKeyboard: true
            activeFocusOnTab: true
            persistentSelection: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.RichText
            color: Theme.textPrimary
            selectedTextColor: Theme.background
            selectionColor: Theme.accent
            font.pixelSize: Theme.fontBody
            Accessible.role: Accessible.StaticText
            Accessible.name: bubble.text
            onLinkActivated: (link) => bubble.controller.openLink(link)
        }
    }
    Text {
        id: stamp
        anchors.top: frame.bottom
        anchors.topMargin: 4
        anchors.left: bubble.isMe ? undefined : frame.left
        anchors.right: bubble.isMe ? frame.right : undefined
        text: bubble.isMe ? bubble.timeLabel : "\u2022\u2022\u2022  " + bubble.timeLabel
        color: Theme.textSecondary
        font.pixelSize: Theme.fontMini
    }
}
