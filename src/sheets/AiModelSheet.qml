import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// The AI model level: three options, the current one framed; a choice is saved at once, and the sheet
// stays open until the user closes it.
ZSheet {
    id: sheet
    objectName: "ai_model_sheet"
    title: qsTrId("aiModel")
    heightFraction: 0.62
    minHeightFraction: 0.4
    maxHeightFraction: 0.92

    AiModelSheetController {
        id: ctl
    }
    Component.onCompleted: ctl.open()
    Component.onDestruction: ctl.close()

    // The options scroll when the sheet is dragged lower than they need.
    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: options.implicitHeight + 20
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: options
            width: scroller.width - 40
            x: 20
            spacing: 10

            Label {
                Layout.fillWidth: true
                text: qsTrId("aiModelSheetSubtitle")
                color: Theme.textSecondary
                wrapMode: Text.Wrap
            }

            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                visible: ctl.loading
                running: ctl.loading && sheet.visible
            }

            Repeater {
                model: ctl.loading ? [] : ctl.levels
                delegate: CardButton {
                    id: option
                    required property var modelData
                    readonly property bool selected: ctl.selected === modelData.level
                    objectName: "ai_model_option_" + modelData.key
                    Layout.fillWidth: true
                    implicitHeight: optionRow.implicitHeight + 24
                    padding: 12
                    checkable: false
                    highlightedBorder: selected
                    Accessible.role: Accessible.RadioButton
                    Accessible.checkable: true
                    Accessible.checked: selected
                    Accessible.name: optionName.text + ", " + modelData.cost + ". " + optionDescription.text
                    onActivated: ctl.choose(modelData.level)
                    contentItem: RowLayout {
                        id: optionRow
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            RowLayout {
                                spacing: 8
                                Label {
                                    id: optionName
                                    text: option.modelData.level === AiModelLevels.Lite ? qsTrId("aiModelLite")
                                        : option.modelData.level === AiModelLevels.Standard ? qsTrId("aiModelStandard")
                                        : qsTrId("aiModelAdvanced")
                                    font.bold: true
                                    color: Theme.textPrimary
                                }
                                Rectangle {
                                    radius: height / 2
                                    color: Theme.background
                                    border.color: Theme.divider
                                    implicitWidth: costLabel.implicitWidth + 14
                                    implicitHeight: costLabel.implicitHeight + 4
                                    Label {
                                        id: costLabel
                                        anchors.centerIn: parent
                                        text: option.modelData.cost
                                        color: Theme.textSecondary
                                        font.pixelSize: Theme.fontCaption
                                        LayoutMirroring.enabled: false
                                    }
                                }
                            }
                            Label {
                                id: optionDescription
                                Layout.fillWidth: true
                                text: option.modelData.level === AiModelLevels.Lite ? qsTrId("aiModelLiteDescription")
                                    : option.modelData.level === AiModelLevels.Standard ? qsTrId("aiModelStandardDescription")
                                    : qsTrId("aiModelAdvancedDescription")
                                color: Theme.textSecondary
                                wrapMode: Text.Wrap
                            }
                        }
                        // The radio mark.
                        Rectangle {
                            implicitWidth: 20
                            implicitHeight: 20
                            radius: 10
                            color: "transparent"
                            border.color: option.selected ? Theme.accent : Theme.textSecondary
                            border.width: 2
                            Rectangle {
                                anchors.centerIn: parent
                                width: 10
                                height: 10
                                radius: 5
                                color: Theme.accent
                                visible: option.selected
                            }
                        }
                    }
                }
            }

            // The AI server did not take the choice: it keeps the level shown as selected.
            ColumnLayout {
                objectName: "ai_model_apply_failed"
                Layout.fillWidth: true
                visible: ctl.retryLevel !== AiModelLevels.Unknown
                spacing: 8
                Label {
                    objectName: "ai_model_apply_failed_text"
                    Layout.fillWidth: true
                    text: qsTrId("aiModelApplyFailed")
                    color: Theme.warning
                    wrapMode: Text.Wrap
                }
                ZButton {
                    objectName: "ai_model_retry_button"
                    Layout.alignment: Qt.AlignHCenter
                    kind: ZButton.Secondary
                    text: qsTrId("retry")
                    enabled: !ctl.saving
                    onActivated: ctl.retry()
                }
            }
        }
    }
}
