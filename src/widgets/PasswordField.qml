import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// A password input with a button beside it that shows or hides what was typed. The button is named
// for what it does ("Show password" / "Hide password"); the input is named by its placeholder.
RowLayout {
    id: root
    property string text
    property string placeholderText
    property bool obscured: true
    property string fieldName
    property string toggleName
    signal edited(string text)
    signal accepted()
    signal toggleRequested()

    function focusInput() { input.forceActiveFocus() }

    TextField {
        id: input
        objectName: root.fieldName
        Layout.fillWidth: true
        placeholderText: root.placeholderText
        echoMode: root.obscured ? TextInput.Password : TextInput.Normal
        text: root.text
        font.pixelSize: Theme.fontBody
        Accessible.name: root.placeholderText
        onTextEdited: root.edited(text)
        onAccepted: root.accepted()
    }
    IconButton {
        objectName: root.toggleName
        text: root.obscured ? "\u25C9" : "\u25CE"
        font.pixelSize: Theme.fontSubtitle
        label: root.obscured ? qsTrId("a11yShowPassword") : qsTrId("a11yHidePassword")
        onActivated: root.toggleRequested()
    }
}
