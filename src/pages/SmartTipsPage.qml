import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// Ideas for background work: five example prompts, each of which opens the chat with the prompt in
// the input, ready to review before sending.
ZPage {
    id: page
    objectName: "smartTipsPage"

    SmartTipsPageController {
        id: ctl
        entryId: page.entryId
    }

    readonly property var tips: [
        { key: "amazon", symbol: "\u21A9", title: QT_TRID_NOOP("tipAmazonTitle"), description: QT_TRID_NOOP("tipAmazonDescription"), prompt: QT_TRID_NOOP("tipAmazonPrompt") },
        { key: "price", symbol: "\u2197", title: QT_TRID_NOOP("tipPriceTitle"), description: QT_TRID_NOOP("tipPriceDescription"), prompt: QT_TRID_NOOP("tipPricePrompt") },
        { key: "inbox", symbol: "\u2709", title: QT_TRID_NOOP("tipInboxTitle"), description: QT_TRID_NOOP("tipInboxDescription"), prompt: QT_TRID_NOOP("tipInboxPrompt") },
        { key: "renewal", symbol: "\u21BB", title: QT_TRID_NOOP("tipRenewalTitle"), description: QT_TRID_NOOP("tipRenewalDescription"), prompt: QT_TRID_NOOP("tipRenewalPrompt") },
        { key: "research", symbol: "\u2315", title: QT_TRID_NOOP("tipResearchTitle"), description: QT_TRID_NOOP("tipResearchDescription"), prompt: QT_TRID_NOOP("tipResearchPrompt") }
    ]

    Keys.onEscapePressed: ctl.close()
    Component.onCompleted: forceActiveFocus()

    ResponsiveCenter {
        anchors.fill: parent
        maxWidth: Theme.contentMaxWidth

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 8
                spacing: 8
                BackButton {
                    objectName: "smartTipsBackButton"
                    onActivated: ctl.close()
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        objectName: "smartTipsTitle"
                        Layout.fillWidth: true
                        text: qsTrId("smartTipsTitle")
                        font.pixelSize: 20
                        font.bold: true
                        color: Theme.textPrimary
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Label {
                        Layout.fillWidth: true
                        text: qsTrId("smartTipsPageSubtitle")
                        color: Theme.textSecondary
                        wrapMode: Text.Wrap
                    }
                }
            }

            ListView {
                id: list
                objectName: "smartTipsList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: 12
                leftMargin: 16
                rightMargin: 16
                topMargin: 8
                bottomMargin: 24
                model: page.tips
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                header: Item {
                    width: list.width - list.leftMargin - list.rightMargin
                    height: note.implicitHeight + 24 + 12
                    Rectangle {
                        id: note
                        objectName: "smartTipsNote"
                        width: parent.width
                        implicitHeight: noteText.implicitHeight + 24
                        radius: Theme.radius
                        color: Theme.surfaceRaised
                        border.color: Theme.divider
                        Label {
                            id: noteText
                            anchors.fill: parent
                            anchors.margins: 12
                            text: qsTrId("smartTipsNote")
                            color: Theme.textSecondary
                            wrapMode: Text.Wrap
                        }
                    }
                }

                delegate: Rectangle {
                    id: tip
                    required property var modelData
                    required property int index
                    objectName: "smart_tip_" + index
                    width: list.width - list.leftMargin - list.rightMargin
                    implicitHeight: tipColumn.implicitHeight + 28
                    height: implicitHeight
                    radius: Theme.radius
                    color: Theme.surface
                    border.color: index === 0 ? Theme.accent : Theme.divider
                    border.width: index === 0 ? 2 : 1
                    Accessible.role: Accessible.Grouping
                    Accessible.name: qsTrId(modelData.title)

                    ColumnLayout {
                        id: tipColumn
                        anchors.fill: parent
                        anchors.margins: 14
                        spacing: 8
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 10
                            Label {
                                text: tip.modelData.symbol
                                color: Theme.accent
                                font.pixelSize: 22
                                Accessible.ignored: true
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label {
                                    Layout.fillWidth: true
                                    text: qsTrId(tip.modelData.title)
                                    font.bold: true
                                    color: Theme.textPrimary
                                    elide: Text.ElideRight
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: qsTrId(tip.modelData.description)
                                    color: Theme.textSecondary
                                    wrapMode: Text.Wrap
                                }
                            }
                            Rectangle {
                                visible: tip.index === 0
                                radius: height / 2
                                color: Theme.accentSoft
                                implicitWidth: badge.implicitWidth + 16
                                implicitHeight: badge.implicitHeight + 6
                                Label {
                                    id: badge
                                    objectName: "smartTipExampleBadge"
                                    anchors.centerIn: parent
                                    text: qsTrId("smartTipsExample")
                                    color: Theme.textPrimary
                                    font.pixelSize: Theme.baseFontSize - 3
                                }
                            }
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: promptText.implicitHeight + 20
                            radius: 10
                            color: Theme.background
                            border.color: Theme.divider
                            Label {
                                id: promptText
                                objectName: "smart_tip_prompt"
                                anchors.fill: parent
                                anchors.margins: 10
                                text: qsTrId(tip.modelData.prompt)
                                color: Theme.textPrimary
                                wrapMode: Text.Wrap
                            }
                        }
                        ZButton {
                            objectName: "smart_tip_use_prompt"
                            Layout.alignment: Qt.AlignRight
                            text: qsTrId("smartTipsUsePrompt")
                            Accessible.name: text + ": " + qsTrId(tip.modelData.title)
                            onActivated: ctl.usePrompt(qsTrId(tip.modelData.prompt))
                        }
                    }
                }
            }
        }
    }
}
