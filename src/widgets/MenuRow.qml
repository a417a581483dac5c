import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// One row of a settings card: an icon in a tinted square, a label (and a line under it), and at the
// end a value, a chevron pointing the way it opens, or a progress indicator. Listen to `activated`.
RowButton {
    id: row
    property string glyph
    property color iconColor: Theme.accent
    property string label
    property string subtitle
    property string value
    property color valueColor: Theme.textSecondary
    property bool showChevron: true
    property bool busy: false

    padding: 14
    text: label
    Accessible.name: label + (value.length > 0 ? ": " + value : "") + (subtitle.length > 0 ? ". " + subtitle : "")
    background: Rectangle {
        color: row.down ? Theme.accentSoft : "transparent"
        radius: Theme.radius
    }
    contentItem: RowLayout {
        spacing: 12
        Rectangle {
            implicitWidth: 36
            implicitHeight: 36
            radius: 10
            color: Qt.rgba(row.iconColor.r, row.iconColor.g, row.iconColor.b, 0.18)
            Label {
                anchors.centerIn: parent
                text: row.glyph
                color: row.iconColor
                font.pixelSize: Theme.fontSubtitle
                Accessible.ignored: true
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: row.label
                color: Theme.textPrimary
                elide: Text.ElideRight
            }
            Label {
                objectName: row.objectName.length > 0 ? row.objectName + "_subtitle" : ""
                Layout.fillWidth: true
                visible: text.length > 0
                text: row.subtitle
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSmall
                wrapMode: Text.Wrap
            }
        }
        Label {
            objectName: row.objectName.length > 0 ? row.objectName + "_value" : ""
            visible: text.length > 0
            text: row.value
            color: row.valueColor
        }
        Label {
            visible: row.showChevron && !row.busy
            // A mirrored character: right to left, the text shows it pointing left.
            text: "\u203A"
            color: Theme.textSecondary
            font.pixelSize: Theme.fontTitle
            Accessible.ignored: true
        }
        BusyIndicator {
            visible: row.busy
            running: visible && row.visible
            implicitWidth: 24
            implicitHeight: 24
        }
    }
}
