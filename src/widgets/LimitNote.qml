import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// The sentence under a text field that takes no more characters: the field stops a longer paste at its
// limit, and this says why the end is missing.
Label {
    required property TextField field
    Layout.fillWidth: true
    visible: field.maximumLength > 0 && field.length >= field.maximumLength
    text: qsTrId("fieldLimitReached")
    color: Theme.warning
    font.pixelSize: Theme.fontSmall
    wrapMode: Text.Wrap
}
