import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// A framed message with an icon: errors and warnings in their colour, confirmations in green.
Rectangle {
    id: box
    property alias text: label.text
    property string icon: "\u26A0"
    property color tone: Theme.danger
    implicitHeight: row.implicitHeight + 24
    radius: 12
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)
    border.color: tone
    Accessible.role: Accessible.StaticText
    Accessible.name: label.text

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10
        Label {
            Layout.alignment: Qt.AlignTop
            text: box.icon
            color: box.tone
            font.pixelSize: Theme.fontEmphasis
            Accessible.ignored: true
        }
        Label {
            id: label
            objectName: box.objectName.length > 0 ? box.objectName + "_text" : ""
            Layout.fillWidth: true
            color: Theme.textPrimary
            wrapMode: Text.Wrap
        }
    }
}
