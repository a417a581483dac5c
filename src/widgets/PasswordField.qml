import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// A password input with an eye button at its end that shows or hides what was typed, and an optional
// error line under it. No autocorrection, no suggestions. The eye is named for what it does ("Show
// password" / "Hide password"); the input is named by its placeholder. Whoever holds the shown/hidden
// state binds `obscured` and answers `toggleRequested`.
ColumnLayout {
    id: root
    property string text
    property string placeholderText
    property bool obscured: true
    property string fieldName
    property string toggleName: fieldName + "_eye"
    property string error
    // Passwords longer than the backend takes stop here.
    property int maximumLength: FieldLimits.password
    signal edited(string text)
    signal accepted()
    signal toggleRequested()
    spacing: 4

    function focusInput() { input.forceActiveFocus() }

    TextField {
        id: input
        objectName: root.fieldName
        Layout.fillWidth: true
        placeholderText: root.placeholderText
        echoMode: root.obscured ? TextInput.Password : TextInput.Normal
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
        text: root.text
        maximumLength: root.maximumLength
        font.pixelSize: Theme.fontBody
        // Room for the eye at the end of the line, whichever side that is.
        rightPadding: root.LayoutMirroring.enabled ? 0 : eye.width + 4
        leftPadding: root.LayoutMirroring.enabled ? eye.width + 4 : 0
        Accessible.role: Accessible.EditableText
        Accessible.name: root.placeholderText
        onTextEdited: root.edited(text)
        onAccepted: root.accepted()

        IconButton {
            id: eye
            objectName: root.toggleName
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 40
            implicitHeight: 40
            label: root.obscured ? qsTrId("a11yShowPassword") : qsTrId("a11yHidePassword")
            onActivated: root.toggleRequested()
            contentItem: Item {
                implicitWidth: 22
                implicitHeight: 22
                LineIcon {
                    anchors.centerIn: parent
                    width: 22; height: 22
                    shape: LineIcon.Eye
                    // Struck through while the text shows: a tap hides it again.
                    struck: !root.obscured
                    color: Theme.textSecondary
                    lineWidth: 1.5
                }
            }
        }
    }
    LimitNote {
        objectName: root.fieldName + "_limit"
        field: input
    }
    Label {
        objectName: root.fieldName + "_error"
        Layout.fillWidth: true
        visible: root.error.length > 0
        text: root.error
        color: Theme.danger
        font.pixelSize: Theme.fontSmall
        wrapMode: Text.Wrap
    }
}
