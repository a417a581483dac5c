import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// The skills tab: the catalogue of skills for the user's AI server in three lists with a search, or
// what to do first when there is no ready server.
ColumnLayout {
    id: section
    spacing: 10
    // The user wants a server: the home screen shows its AI tab.
    signal reserveRequested()

    readonly property SkillsSectionController controller: ctl

    SkillsSectionController {
        id: ctl
        // Only once the whole scene is built: while it is being built, visibility is not yet final.
        // A tab left is still visible while it fades out, but no longer enabled: coming back to it
        // within the fade counts as showing it again.
        shown: section.visible && section.enabled && section.built
    }
    property bool built: false
    Component.onCompleted: built = true

    BusyIndicator {
        Layout.alignment: Qt.AlignHCenter
        visible: ctl.view === SkillsSectionController.Loading
        running: visible
    }

    // No ready server.
    ColumnLayout {
        objectName: "skills_reserve_prompt"
        visible: ctl.view === SkillsSectionController.SettingUp || ctl.view === SkillsSectionController.ReserveFirst
        Layout.fillWidth: true
        spacing: 8
        readonly property bool settingUp: ctl.view === SkillsSectionController.SettingUp
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: parent.settingUp ? "\u2601" : "\u2726"
            color: Theme.accent
            font.pixelSize: Theme.fontDisplay
            Accessible.ignored: true
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: parent.settingUp ? qsTrId("skillsSettingUpAiTitle") : qsTrId("skillsReserveFirstTitle")
            font.bold: true
            color: Theme.textPrimary
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: parent.settingUp ? qsTrId("skillsSettingUpAiSubtitle") : qsTrId("skillsReserveFirstSubtitle")
            color: Theme.textSecondary
            wrapMode: Text.Wrap
        }
        ZButton {
            objectName: "skills_reserve_button"
            Layout.alignment: Qt.AlignHCenter
            visible: !parent.settingUp
            text: qsTrId("skillsReserveButton")
            onActivated: section.reserveRequested()
        }
        ZButton {
            objectName: "skills_reserve_refresh"
            Layout.alignment: Qt.AlignHCenter
            kind: ZButton.Quiet
            text: qsTrId("refresh")
            onActivated: ctl.reload()
        }
    }

    // The catalogue could not be read.
    ColumnLayout {
        objectName: "skills_load_error"
        visible: ctl.view === SkillsSectionController.LoadError
        Layout.fillWidth: true
        spacing: 8
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: qsTrId("skillsLoadError")
            color: Theme.danger
            wrapMode: Text.Wrap
        }
        ZButton {
            objectName: "skills_retry"
            Layout.alignment: Qt.AlignHCenter
            kind: ZButton.Secondary
            text: qsTrId("retry")
            onActivated: ctl.reload()
        }
    }

    // The lists.
    ColumnLayout {
        visible: ctl.view === SkillsSectionController.Skills
        Layout.fillWidth: true
        spacing: 8

        TextField {
            objectName: "skills_search_field"
            Layout.fillWidth: true
            placeholderText: qsTrId("skillsSearchHint")
            Accessible.name: qsTrId("skillsSearchHint")
            inputMethodHints: Qt.ImhNoPredictiveText
            onTextChanged: ctl.query = text
        }

        component SkillList: ColumnLayout {
            required property string heading
            required property var skills
            property string listName
            objectName: listName
            visible: skills.length > 0
            Layout.fillWidth: true
            spacing: 6
            Label {
                text: parent.heading
                font.bold: true
                color: Theme.textPrimary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Repeater {
                model: parent.skills
                delegate: SkillCard {
                    required property var modelData
                    skill: modelData
                    Layout.fillWidth: true
                    onInstallRequested: (skillId) => ctl.install(skillId)
                }
            }
        }

        SkillList {
            listName: "skills_installed_list"
            heading: qsTrId("skillsInstalledHeader")
            skills: ctl.installedSkills
        }
        SkillList {
            listName: "skills_featured_list"
            heading: qsTrId("skillsFeaturedHeader")
            skills: ctl.featuredSkills
        }
        SkillList {
            listName: "skills_all_list"
            heading: qsTrId("skillsAllHeader")
            skills: ctl.allSkills
        }
        Label {
            objectName: "skills_empty"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            visible: ctl.installedSkills.length === 0 && ctl.featuredSkills.length === 0 && ctl.allSkills.length === 0
            text: qsTrId("skillsEmpty")
            color: Theme.textSecondary
        }
    }
}
