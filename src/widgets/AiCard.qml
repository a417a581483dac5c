import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// The AI tab: the state of the user's AI server and what can be done with it. Loads afresh each time
// it is shown; polls only while the server is being set up and the card can be seen.
ColumnLayout {
    id: card
    spacing: 10

    readonly property AiCardController controller: ctl

    AiCardController {
        id: ctl
        // Only once the whole scene is built: while it is being built, visibility is not yet final.
        // A tab left is still visible while it fades out, but no longer enabled: coming back to it
        // within the fade counts as showing it again.
        shown: card.visible && card.enabled && card.built
    }
    property bool built: false
    Component.onCompleted: built = true

    // Loading.
    Rectangle {
        objectName: "ai_card_loading"
        visible: ctl.view === AiCardController.Loading
        Layout.fillWidth: true
        implicitHeight: 72
        radius: Theme.radius
        color: Theme.surfaceRaised
        BusyIndicator {
            anchors.centerIn: parent
            running: parent.visible
        }
    }

    // Ready: the chat, the tips and the week's usage. Each state's view is made only while it shows.
    Loader {
        Layout.fillWidth: true
        active: ctl.view === AiCardController.Ready
        visible: active
        sourceComponent: ColumnLayout {
            spacing: card.spacing
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                AiTile {
                    objectName: "ai_assistant_tile"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    iconShape: LineIcon.Sparkle
                    tint: Theme.textPrimary
                    text: qsTrId("aiAssistantTitle")
                    subtitle: qsTrId("aiAssistantSubtitle")
                    onActivated: ctl.openChat()
                }
                AiTile {
                    objectName: "smart_tips_tile"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    iconShape: LineIcon.Star
                    text: qsTrId("smartTipsTitle")
                    subtitle: qsTrId("smartTipsSubtitle")
                    onActivated: ctl.openSmartTips()
                }
            }

            Rectangle {
                id: usageCard
                objectName: "ai_usage_card"
                Layout.fillWidth: true
                implicitHeight: usageColumn.implicitHeight + 24
                radius: Theme.radius
                color: Theme.surfaceRaised
                border.color: Theme.divider
                Accessible.role: Accessible.StaticText
                Accessible.name: usageTitle.text + ". " + usageLine.text + (usagePercent.visible ? ". " + usagePercent.text : "")

                ColumnLayout {
                    id: usageColumn
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 8

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                id: usageTitle
                                objectName: "ai_usage_title"
                                Layout.fillWidth: true
                                text: ctl.hasUsage ? ctl.tierLabel : qsTrId("aiUsageTitle")
                                font.bold: true
                                color: Theme.textPrimary
                                elide: Text.ElideRight
                            }
                            Label {
                                id: usageLine
                                objectName: "ai_usage_requests"
                                Layout.fillWidth: true
                                text: ctl.hasUsage || ctl.usageLoading ? qsTrId("aiUsageRequestsThisWeek").arg(ctl.requestCount)
                                                                       : qsTrId("aiUsageUnavailable")
                                color: Theme.textSecondary
                                font.pixelSize: Theme.fontSmall
                                wrapMode: Text.Wrap
                            }
                        }
                        BusyIndicator {
                            visible: ctl.usageLoading
                            running: ctl.usageLoading && usageCard.visible
                            implicitWidth: 28
                            implicitHeight: 28
                        }
                        ColumnLayout {
                            visible: !ctl.usageLoading
                            spacing: 2
                            Label {
                                id: usagePercent
                                objectName: "ai_usage_percent"
                                Layout.alignment: Qt.AlignRight
                                text: qsTrId("aiUsageWeeklyLimit").arg(ctl.usedPercent + "%")
                                color: ctl.usedPercent >= 100 ? Theme.warning : Theme.textPrimary
                                font.pixelSize: Theme.fontSmall
                            }
                            Label {
                                objectName: "ai_usage_cost"
                                Layout.alignment: Qt.AlignRight
                                visible: ctl.hasUsage
                                text: ctl.costText
                                color: Theme.textSecondary
                                font.pixelSize: Theme.fontCaption
                                LayoutMirroring.enabled: false
                            }
                        }
                    }

                    // The used share of the weekly limit.
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 6
                        radius: 3
                        color: Theme.divider
                        Rectangle {
                            objectName: "ai_usage_bar"
                            anchors.left: parent.left
                            anchors.top: parent.top
                            anchors.bottom: parent.bottom
                            width: parent.width * ctl.usedFraction
                            radius: 3
                            color: ctl.usedFraction >= 1 ? Theme.warning : Theme.accent
                        }
                    }

                    AiUsageChart {
                        objectName: "ai_usage_chart"
                        Layout.fillWidth: true
                        visible: ctl.hasUsage
                        shares: ctl.dailyShares
                        allowanceShare: ctl.dailyAllowanceShare
                        todayIndex: ctl.todayIndex
                    }
                }
            }
        }
    }

    // Not ready: reserve, follow the set-up, or try again.
    Loader {
        Layout.fillWidth: true
        active: ctl.view === AiCardController.Provisioning || ctl.view === AiCardController.Missing
                || ctl.view === AiCardController.Unavailable
        visible: active
        sourceComponent: CardButton {
            id: reserveCard
            objectName: "ai_reserve_card"
            readonly property int view: ctl.view
            implicitHeight: reserveRow.implicitHeight + 28
            padding: 14
            focusPolicy: view === AiCardController.Provisioning ? Qt.NoFocus : Qt.StrongFocus
            Accessible.name: reserveTitle.text + ". " + reserveSubtitle.text
            onActivated: {
                if (view === AiCardController.Unavailable)
                    ctl.reload();
                else if (view === AiCardController.Missing && !ctl.reserving)
                    ctl.reserve();
            }

            background: Rectangle {
                radius: Theme.radius
                color: reserveCard.down && reserveCard.view !== AiCardController.Provisioning ? Theme.accentSoft
                                                                                              : Theme.surfaceRaised
                border.color: reserveCard.visualFocus ? Theme.accent : Theme.divider
                border.width: reserveCard.visualFocus ? 2 : 1
            }
            contentItem: RowLayout {
                id: reserveRow
                spacing: 12
                BusyIndicator {
                    visible: reserveCard.view === AiCardController.Provisioning
                    running: visible && reserveCard.visible
                    implicitWidth: 32
                    implicitHeight: 32
                }
                // Drawn: these symbols are in no font the text uses, and a fallback font costs a megabyte.
                LineIcon {
                    visible: reserveCard.view !== AiCardController.Provisioning
                    implicitWidth: Math.round(Theme.fontHeading * 1.2)
                    implicitHeight: implicitWidth
                    shape: reserveCard.view === AiCardController.Unavailable ? LineIcon.Warning : LineIcon.Sparkle
                    color: reserveCard.view === AiCardController.Unavailable ? Theme.warning : Theme.accent
                    lineWidth: 1.8
                    Accessible.ignored: true
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        id: reserveTitle
                        objectName: "ai_reserve_title"
                        Layout.fillWidth: true
                        text: reserveCard.view === AiCardController.Provisioning
                              ? qsTrId("aiBackendSettingUpTitle") + " " + ctl.progress + "%"
                              : reserveCard.view === AiCardController.Unavailable ? qsTrId("aiBackendUnavailableTitle")
                                                                                  : qsTrId("aiBackendReserveTitle")
                        font.bold: true
                        color: Theme.textPrimary
                        wrapMode: Text.Wrap
                    }
                    Label {
                        id: reserveSubtitle
                        Layout.fillWidth: true
                        text: reserveCard.view === AiCardController.Provisioning ? qsTrId("aiBackendSettingUpSubtitle")
                              : reserveCard.view === AiCardController.Unavailable ? qsTrId("aiBackendUnavailableSubtitle")
                                                                                  : qsTrId("aiBackendReserveSubtitle")
                        color: Theme.textSecondary
                        font.pixelSize: Theme.fontSmall
                        wrapMode: Text.Wrap
                    }
                }
                ZButton {
                    id: reserveButton
                    objectName: "ai_reserve_button"
                    visible: reserveCard.view === AiCardController.Missing
                    text: qsTrId("aiBackendReserveButton")
                    busy: ctl.reserving
                    onActivated: ctl.reserve()
                }
            }
        }
    }

    // Managing the server.
    RowLayout {
        objectName: "ai_manage_row"
        visible: ctl.view === AiCardController.Ready || ctl.view === AiCardController.Provisioning
                 || ctl.view === AiCardController.Unavailable
        Layout.fillWidth: true
        spacing: 10
        AiTile {
            objectName: "ai_restart_button"
            visible: ctl.view === AiCardController.Ready
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            implicitHeight: 48
            iconShape: LineIcon.Restart
            text: qsTrId("aiBackendRestartButton")
            busy: ctl.restarting
            onActivated: ctl.restart()
        }
        AiTile {
            objectName: "ai_delete_button"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            implicitHeight: 48
            iconShape: LineIcon.Cross
            tint: Theme.danger
            text: qsTrId("aiBackendDeleteButton")
            busy: ctl.deleting
            onActivated: ctl.askToDelete()
        }
    }
}
