import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// One skill: its name, description and, at the side, what can be done or how far it got.
Rectangle {
    id: skillCard
    required property var skill // {skillId, name, description, state, errorText}
    signal installRequested(string skillId)

    objectName: "skill_card_" + skill.skillId
    implicitHeight: row.implicitHeight + 24
    radius: Theme.radius
    color: Theme.surfaceRaised
    border.color: Theme.divider
    Accessible.role: Accessible.Grouping
    Accessible.name: skill.name

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: skillCard.skill.name
                font.bold: true
                color: Theme.textPrimary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Label {
                Layout.fillWidth: true
                text: skillCard.skill.description
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSmall
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
            }
            Label {
                objectName: "skill_error_text"
                Layout.fillWidth: true
                visible: skillCard.skill.state === SkillsSectionController.InstallError && skillCard.skill.errorText.length > 0
                text: skillCard.skill.errorText
                color: Theme.danger
                font.pixelSize: Theme.fontSmall
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
            }
        }

        ZButton {
            objectName: "skill_install_button"
            visible: skillCard.skill.state === SkillsSectionController.NotInstalled || skillCard.skill.state === SkillsSectionController.InstallError
            kind: skillCard.skill.state === SkillsSectionController.NotInstalled ? ZButton.Primary : ZButton.Secondary
            text: skillCard.skill.state === SkillsSectionController.InstallError ? qsTrId("retry") : qsTrId("skillInstall")
            Accessible.name: text + " " + skillCard.skill.name
            onActivated: skillCard.installRequested(skillCard.skill.skillId)
        }
        RowLayout {
            objectName: "skill_installing"
            visible: skillCard.skill.state === SkillsSectionController.Installing
            spacing: 6
            Accessible.role: Accessible.StaticText
            Accessible.name: qsTrId("skillInstalling")
            BusyIndicator {
                running: parent.visible && skillCard.visible
                implicitWidth: 22
                implicitHeight: 22
            }
            Label {
                text: qsTrId("skillInstalling")
                color: Theme.textSecondary
            }
        }
        RowLayout {
            objectName: "skill_installed_badge"
            visible: skillCard.skill.state === SkillsSectionController.Installed
            spacing: 6
            Accessible.role: Accessible.StaticText
            Accessible.name: qsTrId("skillInstalled")
            Label {
                text: "\u2713"
                color: Theme.success
                font.pixelSize: Theme.fontSubtitle
                font.bold: true
            }
            Label {
                text: qsTrId("skillInstalled")
                color: Theme.success
            }
        }
    }
}
