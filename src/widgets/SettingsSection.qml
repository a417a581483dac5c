import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// The settings tab: the AI model row, which opens the model sheet, and the start-up switches.
ColumnLayout {
    id: section
    spacing: 8

    readonly property SettingsSectionController controller: ctl

    SettingsSectionController {
        id: ctl
        // Only once the whole scene is built: while it is being built, visibility is not yet final.
        shown: section.visible && section.built
    }
    property bool built: false
    Component.onCompleted: built = true

    Label {
        text: qsTrId("settingsSectionTitle")
        font.pixelSize: Theme.fontSubtitle
        font.bold: true
        color: Theme.textPrimary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    RowButton {
        id: modelRow
        objectName: "settings_ai_model_row"
        Layout.fillWidth: true
        readonly property string levelLabel: ctl.level === AiModelLevels.Lite ? qsTrId("aiModelLite")
                                           : ctl.level === AiModelLevels.Standard ? qsTrId("aiModelStandard")
                                           : ctl.level === AiModelLevels.Advanced ? qsTrId("aiModelAdvanced") : "\u2026"
        text: qsTrId("aiModel")
        Accessible.name: text + ": " + levelLabel
        onActivated: ctl.openModelSheet()
        background: Rectangle {
            radius: Theme.radius
            color: modelRow.down ? Theme.accentSoft : Theme.surfaceRaised
            border.color: modelRow.visualFocus ? Theme.accent : Theme.divider
            border.width: modelRow.visualFocus ? 2 : 1
        }
        contentItem: RowLayout {
            spacing: 10
            Label {
                text: "\u2726"
                color: Theme.accent
                font.pixelSize: Theme.fontTitle
                Accessible.ignored: true
            }
            Label {
                Layout.fillWidth: true
                text: modelRow.text
                color: Theme.textPrimary
                elide: Text.ElideRight
            }
            Label {
                objectName: "settings_ai_model_value"
                text: modelRow.levelLabel
                color: Theme.textSecondary
            }
            Label {
                // Points the way the row opens: to the end of the line.
                // A mirrored character: right to left, the text shows it pointing left.
                text: "\u203A"
                color: Theme.textSecondary
                font.pixelSize: Theme.fontTitle
                Accessible.ignored: true
            }
        }
    }

    SettingSwitchRow {
        switchName: "settings_start_at_login_switch"
        //% "Start at login"
        text: qsTrId("settingsStartAtLogin")
        checked: ctl.startAtLogin
        onToggledTo: on => ctl.startAtLogin = on
    }

    SettingSwitchRow {
        switchName: "settings_connect_on_start_switch"
        //% "Connect on start"
        text: qsTrId("settingsConnectOnStart")
        checked: ctl.connectOnStart
        onToggledTo: on => ctl.connectOnStart = on
    }
}
