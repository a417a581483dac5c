import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// The head of an account sheet: an icon in a tinted circle, the title and a line under it.
RowLayout {
    id: header
    property string icon
    property color iconColor: Theme.accent
    property string title
    property string subtitle
    property string subtitleName: ""
    spacing: 14

    Rectangle {
        implicitWidth: 48
        implicitHeight: 48
        radius: 24
        color: Qt.rgba(header.iconColor.r, header.iconColor.g, header.iconColor.b, 0.18)
        Label {
            anchors.centerIn: parent
            text: header.icon
            color: header.iconColor
            font.pixelSize: Theme.fontIcon
            Accessible.ignored: true
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Label {
            Layout.fillWidth: true
            text: header.title
            font.pixelSize: Theme.fontTitle
            font.bold: true
            color: Theme.textPrimary
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Label {
            objectName: header.subtitleName
            Layout.fillWidth: true
            visible: text.length > 0
            text: header.subtitle
            color: Theme.textSecondary
            wrapMode: Text.Wrap
        }
    }
}
