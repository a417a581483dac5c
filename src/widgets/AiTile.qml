import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// A tappable tile of the AI card: a symbol, a title and a subtitle, or a spinner while its action runs.
// Reachable with Tab; Return and Space activate it.
CardButton {
    id: tile
    property string subtitle
    property string symbol
    property color tint: Theme.textPrimary
    property bool busy: false

    implicitHeight: Math.max(64, content.implicitHeight + 24)
    padding: 12
    Accessible.name: subtitle.length > 0 ? text + ". " + subtitle : text

    contentItem: RowLayout {
        id: content
        spacing: 10
        Label {
            visible: tile.symbol.length > 0 && !tile.busy
            text: tile.symbol
            color: tile.tint
            font.pixelSize: 22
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
                font.pixelSize: Theme.baseFontSize
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                visible: tile.subtitle.length > 0
                text: tile.subtitle
                color: Theme.textSecondary
                wrapMode: Text.Wrap
                font.pixelSize: Theme.baseFontSize - 2
            }
        }
    }
}
