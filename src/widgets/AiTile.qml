import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// A tappable tile of the AI card: an icon, a title and a subtitle, or a spinner while its action runs.
// Reachable with Tab; Return and Space activate it.
CardButton {
    id: tile
    property string subtitle
    property int iconShape: LineIcon.None
    property color tint: Theme.textPrimary
    property bool busy: false

    implicitHeight: Math.max(64, content.implicitHeight + 24)
    padding: 12
    Accessible.name: subtitle.length > 0 ? text + ". " + subtitle : text

    contentItem: RowLayout {
        id: content
        spacing: 10
        LineIcon {
            visible: tile.iconShape !== LineIcon.None && !tile.busy
            implicitWidth: Math.round(Theme.fontIcon * 1.1)
            implicitHeight: implicitWidth
            shape: tile.iconShape
            color: tile.tint
            lineWidth: 1.8
            Accessible.ignored: true
        }
        BusyIndicator {
            visible: tile.busy
            running: tile.busy && tile.visible
            implicitWidth: 28
            implicitHeight: 28
            Accessible.ignored: true
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            visible: !tile.busy || tile.subtitle.length > 0
            Label {
                Layout.fillWidth: true
                text: tile.text
                visible: !tile.busy
                color: tile.tint
                font.bold: true
                font.pixelSize: Theme.fontBody
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                visible: tile.subtitle.length > 0
                text: tile.subtitle
                color: Theme.textSecondary
                wrapMode: Text.Wrap
                font.pixelSize: Theme.fontSmall
            }
        }
    }
}
