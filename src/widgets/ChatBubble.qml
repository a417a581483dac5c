import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// One bubble of the chat list: the user's on the trailing side as plain text, the agent's on the
// leading side beside the avatar, rendered as Markdown. The text can be selected and copied.
Item {
    id: bubble
    required property string messageId
    required property string text
    required property string richText
    required property bool isMe
    required property string timeLabel
    required property int index
    property ChatPageController controller

    objectName: "chatBubble_" + index
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            layoutDirection: bubble.isMe ? Qt.RightToLeft : Qt.LeftToRight
            ChatAvatar {
                visible: !bubble.isMe
                Layout.alignment: Qt.AlignTop
            }
            Rectangle {
                id: frame
                Layout.maximumWidth: column.width * 0.8
                implicitWidth: body.implicitWidth + 24
                implicitHeight: body.implicitHeight + 16
                Layout.preferredWidth: Math.min(implicitWidth, column.width * 0.8)
                radius: Theme.radius
                color: bubble.isMe ? Theme.accentSoft : Theme.surfaceRaised

                TextEdit {
                    id: body
                    objectName: bubble.isMe ? "chatUserText" : "chatAgentText"
                    x: 12
                    y: 8
                    width: Math.min(implicitWidth, column.width * 0.8 - 24)
                    readOnly: true
                    selectByMouse: true
                    selectByKeyboard: true
                    activeFocusOnTab: true
                    persistentSelection: true
                    wrapMode: TextEdit.Wrap
                    textFormat: bubble.isMe ? TextEdit.PlainText : TextEdit.RichText
                    text: bubble.isMe ? bubble.text : bubble.richText
                    color: Theme.textPrimary
                    selectedTextColor: Theme.background
                    selectionColor: Theme.accent
                    font.pixelSize: Theme.baseFontSize
                    Accessible.role: Accessible.StaticText
                    Accessible.name: bubble.text
                    onLinkActivated: (link) => bubble.controller.openLink(link)
                    HoverHandler {
                        enabled: body.hoveredLink.length > 0
                        cursorShape: Qt.PointingHandCursor
                    }
                }
            }
            Item { Layout.fillWidth: true }
        }
        Label {
            Layout.alignment: bubble.isMe ? Qt.AlignRight : Qt.AlignLeft
            Layout.leftMargin: bubble.isMe ? 0 : Theme.chatAvatarSize + 8
            text: bubble.isMe ? bubble.timeLabel : "\u2022\u2022\u2022  " + bubble.timeLabel
            color: Theme.textSecondary
            font.pixelSize: 11
        }
    }
}
