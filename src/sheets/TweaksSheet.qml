import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// Switches and resets for test users.
ZSheet {
    id: sheet
    objectName: "tweaksSheet"
    title: qsTrId("profileTweaks")
    heightFraction: 0.58
    minHeightFraction: 0.42
    maxHeightFraction: 0.9

    TweaksSheetController {
        id: ctl
    }
    Component.onCompleted: ctl.open()
    Component.onDestruction: ctl.close()

    // An action of the panel; a spinner stands in for its label while its operation runs.
    component TweakButton: ZButton {
        Layout.fillWidth: true
        kind: ZButton.Secondary
    }

    // A confirmation with Cancel and a confirming button.
    component Confirm: Dialog {
        id: confirm
        property string body
        property string confirmText
        signal confirmed()
        modal: true
        anchors.centerIn: Overlay.overlay
        width: Math.min(420, sheet.width - 40)
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onOpened: cancelButton.forceActiveFocus()
        contentItem: Label {
            text: confirm.body
            wrapMode: Text.Wrap
            color: Theme.textPrimary
        }
        footer: DialogButtonBox {
            ZButton {
                id: cancelButton
                objectName: confirm.objectName + "Cancel"
                kind: ZButton.Quiet
                text: qsTrId("cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            ZButton {
                objectName: confirm.objectName + "Confirm"
                kind: ZButton.Danger
                text: confirm.confirmText
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: confirmed()
    }

    Confirm {
        id: resetAppStateConfirm
        objectName: "tweaksResetAppStateDialog"
        title: qsTrId("tweaksResetAppStateTitle")
        body: qsTrId("tweaksResetAppStateBody")
        confirmText: qsTrId("tweaksReset")
        onConfirmed: ctl.resetFirstTimeUse()
    }
    Confirm {
        id: resetUnlinksConfirm
        objectName: "tweaksResetUnlinksDialog"
        title: qsTrId("tweaksResetUnlinksTitle")
        body: qsTrId("tweaksResetUnlinksBody")
        confirmText: qsTrId("tweaksReset")
        onConfirmed: ctl.resetMonthlyUnlinks()
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: 20
            width: scroller.width - 40
            spacing: 8

            TweakButton {
                id: firstTimeUse
                objectName: "tweak_first_time_use"
                text: qsTrId("tweaksFirstTimeUse")
                focus: true
                busy: ctl.resettingAppState
                enabled: !ctl.resettingAppState
                onActivated: resetAppStateConfirm.open()
            }
            TweakButton {
                objectName: "tweak_reset_unlinks"
                text: qsTrId("tweaksResetMonthlyUnlinks")
                busy: ctl.resettingUnlinks
                enabled: !ctl.resettingUnlinks && !ctl.resettingAppState
                onActivated: resetUnlinksConfirm.open()
            }
            TweakButton {
                objectName: "tweak_reset_intro"
                text: qsTrId("tweaksResetIntroPages")
                enabled: !ctl.resettingAppState
                onActivated: ctl.resetIntroPages()
            }
            TweakButton {
                objectName: "tweak_test_language"
                text: qsTrId("tweaksTestLanguageWithValue").arg(AppLocaleController.labelForTag(AppLocaleController.localeTag))
                onActivated: ctl.openLanguageSheet()
            }
            TweakButton {
                objectName: "tweak_server_groups"
                text: ctl.serverGroupsShown ? qsTrId("tweaksHideServerGroups") : qsTrId("tweaksShowServerGroups")
                onActivated: ctl.toggleServerGroups()
            }
            TweakButton {
                objectName: "tweak_test_notification"
                text: qsTrId("tweaksSendTestNotification")
                busy: ctl.sendingTest
                enabled: !ctl.sendingTest && !ctl.resettingAppState
                onActivated: ctl.sendTestNotification()
            }

            Label {
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: qsTrId("tweaksCarrierTitle")
                font.bold: true
                color: Theme.textPrimary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Label {
                Layout.fillWidth: true
                text: qsTrId("tweaksCarrierSubtitle")
                color: Theme.textSecondary
                wrapMode: Text.Wrap
            }
            RowLayout {
                objectName: "tweak_vless_carrier_override"
                Layout.fillWidth: true
                spacing: 6
                Accessible.role: Accessible.Grouping
                Accessible.name: qsTrId("tweaksCarrierTitle")
                Repeater {
                    model: [
                        { wire: "follow_server", label: QT_TRID_NOOP("tweaksCarrierFollowServer") },
                        { wire: "force_http2", label: QT_TRID_NOOP("tweaksCarrierHttp2") },
                        { wire: "force_quic", label: QT_TRID_NOOP("tweaksCarrierQuic") }
                    ]
                    delegate: ZButton {
                        required property var modelData
                        readonly property bool selected: ctl.carrierOverride === modelData.wire
                        objectName: "tweak_carrier_" + modelData.wire
                        Layout.fillWidth: true
                        text: qsTrId(modelData.label)
                        kind: selected ? ZButton.Primary : ZButton.Secondary
                        Accessible.role: Accessible.RadioButton
                        Accessible.checkable: true
                        Accessible.checked: selected
                        onActivated: ctl.chooseCarrierOverride(modelData.wire)
                    }
                }
            }

            ColumnLayout {
                objectName: "tweaksServerGroupsPanel"
                visible: ctl.serverGroupsShown
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 6

                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    visible: ctl.serverGroupsLoading
                    running: ctl.serverGroupsLoading && sheet.visible
                }
                RowLayout {
                    visible: !ctl.serverGroupsLoading
                    Layout.fillWidth: true
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            objectName: "tweaksGroupSummary"
                            Layout.fillWidth: true
                            text: ctl.groupSummary
                            color: Theme.textPrimary
                            font.bold: true
                        }
                        Label {
                            objectName: "tweaksGroupAddresses"
                            Layout.fillWidth: true
                            text: ctl.groupAddresses
                            color: Theme.textSecondary
                            wrapMode: Text.Wrap
                            LayoutMirroring.enabled: false
                        }
                    }
                    IconButton {
                        objectName: "tweaksCopyServerGroups"
                        text: "\u2398"
                        label: qsTrId("tweaksCopy")
                        onActivated: ctl.copyServerGroups()
                    }
                }
                ScrollView {
                    visible: !ctl.serverGroupsLoading
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(240, jsonText.implicitHeight + 16)
                    ScrollBar.horizontal.policy: ScrollBar.AsNeeded
                    TextArea {
                        id: jsonText
                        objectName: "tweaksServerGroupsJson"
                        text: ctl.serverGroupsJson
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.NoWrap
                        font.family: "monospace"
                        LayoutMirroring.enabled: false
                        horizontalAlignment: TextEdit.AlignLeft
                        Accessible.name: qsTrId("tweaksShowServerGroups")
                    }
                }
            }
        }
    }
}
