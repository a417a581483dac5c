import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// The week's cost per day as bars, Monday first, with a dashed line at the even daily share of the
// weekly limit. Drawn only when shown; nothing in it moves by itself.
Item {
    id: chart
    // Each day's share of the chart's height (0..1) and the allowance line's.
    property var shares: [0, 0, 0, 0, 0, 0, 0]
    property real allowanceShare: 0
    property int todayIndex: -1

    implicitHeight: 92
    Accessible.ignored: true

    readonly property real barsHeight: height - dayRow.height - 4

    Item {
        id: bars
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: chart.barsHeight

        Row {
            anchors.fill: parent
            spacing: 6
            Repeater {
                model: 7
                delegate: Item {
                    required property int index
                    width: (bars.width - 6 * 6) / 7
                    height: bars.height
                    Rectangle {
                        anchors.bottom: parent.bottom
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.min(parent.width, 22)
                        readonly property real share: Number(chart.shares[index] || 0)
                        height: share > 0 ? Math.max(3, share * parent.height) : 2
                        radius: 3
                        color: share > 0 ? (index === chart.todayIndex ? Theme.accent : Theme.accentSoft) : Theme.divider
                    }
                }
            }
        }

        // The allowance line, drawn as dashes.
        Row {
            visible: chart.allowanceShare > 0
            y: Math.round(bars.height * (1 - Math.min(1, chart.allowanceShare)))
            width: bars.width
            spacing: 4
            Repeater {
                model: Math.max(0, Math.floor(bars.width / 10))
                delegate: Rectangle { width: 6; height: 1; color: Theme.warning; opacity: 0.8 }
            }
        }
    }

    Row {
        id: dayRow
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        spacing: 6
        Repeater {
            model: 7
            delegate: Label {
                required property int index
                width: (dayRow.width - 6 * 6) / 7
                horizontalAlignment: Text.AlignHCenter
                // Monday is 1 in Qt's numbering.
                text: Qt.locale().dayName((index + 1) % 7, Locale.NarrowFormat)
                color: index === chart.todayIndex ? Theme.textPrimary : Theme.textSecondary
                font.pixelSize: Theme.fontMini
            }
        }
    }
}
