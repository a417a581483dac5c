import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// The account sheet over the home screen. Its account functions arrive with the account work; for now
// it offers the language choice.
ZSheet {
    id: sheet
    objectName: "profileSheet"
    title: qsTrId("profileAccount")
    heightFraction: 0.4

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        RowButton {
            id: languageRow
            objectName: "profileLanguageRow"
            Layout.fillWidth: true
            text: qsTrId("language")
            rightPadding: 140
            Accessible.description: languageValue.text
            onActivated: Navigator.push("LanguageSheet", {}, Navigator.Sheet)
            Label {
                id: languageValue
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                anchors.rightMargin: 20
                text: AppLocaleController.labelForTag(AppLocaleController.localeTag)
                color: Theme.textSecondary
            }
        }
    }
}
