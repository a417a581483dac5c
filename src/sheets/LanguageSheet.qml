import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// Automatic or one of the five languages; a choice applies at once and closes the sheet.
ZSheet {
    id: sheet
    objectName: "languageSheet"
    title: qsTrId("chooseLanguage")
    heightFraction: 0.55
    // Row identities: the prefix before each tag, and the Automatic row's own.
    property string rowPrefix: "language_"
    property string automaticName: "automatic"

    // Language names read the same in every language; only "Automatic" is translated (in the row), so
    // a language change does not rebuild the rows under the tap that caused it.
    readonly property var rows: [
        { tag: "automatic", label: "" },
        { tag: "en", label: "English" },
        { tag: "es", label: "Español" },
        { tag: "zh_Hans", label: "简体中文" },
        { tag: "fa", label: "فارسی" },
        { tag: "ru", label: "Русский" }
    ]

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        Repeater {
            model: sheet.rows
            delegate: RowButton {
                required property var modelData
                readonly property bool selected: (AppLocaleController.localeTag === "" ? "automatic" : AppLocaleController.localeTag) === modelData.tag
                objectName: modelData.tag === "automatic" ? sheet.automaticName : sheet.rowPrefix + modelData.tag
                Layout.fillWidth: true
                focus: modelData.tag === "automatic"
                text: modelData.tag === "automatic" ? qsTrId("automatic") : modelData.label
                rightPadding: 56
                Accessible.role: Accessible.RadioButton
                Accessible.checkable: true
                Accessible.checked: selected
                onActivated: {
                    const entry = sheet.entryId;
                    AppLocaleController.setLocaleTag(modelData.tag);
                    Navigator.close(entry);
                }
                Label {
                    objectName: "checkMark"
                    visible: parent.selected
                    text: "\u2713"
                    color: Theme.accent
                    font.pixelSize: 20
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.right: parent.right
                    anchors.rightMargin: 20
                }
            }
        }
    }
}
