import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// A password field with its label and an eye button at its end that shows or hides the text. No
// autocorrection, no suggestions. `error` is shown under it. The field itself is named `name`; the
// eye button and the error line NAME_eye and NAME_error.
ColumnLayout {
    id: root
    property string name
    property alias label: field.placeholderText
    property alias text: field.text
    property alias field: field
    property string error
    property bool shown: false
    signal edited()
    signal accepted()
    spacing: 4

    TextField {
        id: field
        objectName: root.name
        Layout.fillWidth: true
        echoMode: root.shown ? TextInput.Normal : TextInput.Password
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
        rightPadding: AppLocaleController.rightToLeft ? 12 : eye.width + 8
        leftPadding: AppLocaleController.rightToLeft ? eye.width + 8 : 12
        Accessible.role: Accessible.EditableText
        Accessible.name: root.label
        onTextEdited: root.edited()
        onAccepted: root.accepted()

        ToolButton {
            id: eye
            objectName: root.name + "_eye"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: root.shown ? "\u{1F648}" : "\u{1F441}"
            font.pixelSize: 16
            Accessible.name: root.shown ? qsTrId("passwordHide") : qsTrId("passwordShow")
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: root.shown = !root.shown
        }
    }
    Label {
        objectName: root.name + "_error"
        Layout.fillWidth: true
        visible: root.error.length > 0
        text: root.error
        color: Theme.danger
        font.pixelSize: 13
        wrapMode: Text.Wrap
    }
}
