import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// One traffic direction: the current rate, its 10-second average and a two-minute sparkline scaled to
// the highest sample.
Rectangle {
    id: card
    property string title
    property real rate: 0
    property real average: 0
    property var samples: []
    property color accent: Theme.accent

    readonly property var rateText: StatsFormat.bytesPerSecond(rate)

    implicitHeight: column.implicitHeight + 24
    radius: Theme.radius
    color: Theme.surfaceRaised

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 4

        Label {
            objectName: "speedCardTitle"
            text: card.title
            color: card.accent
            font.pixelSize: Theme.fontSmall
            font.bold: true
        }
        RowLayout {
            spacing: 4
            Label {
                objectName: "speedCardValue"
                text: card.rateText.value
                color: Theme.textPrimary
                font.pixelSize: Theme.fontHeadline
                font.bold: true
            }
            Label {
                objectName: "speedCardUnit"
                Layout.alignment: Qt.AlignBaseline
                text: card.rateText.unit
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSmall
            }
        }
        Label {
            objectName: "speedCardAverage"
            Layout.fillWidth: true
            text: qsTrId("metricsAverage10s").arg(StatsFormat.bytesPerSecond(card.average).label)
            color: Theme.textSecondary
            font.pixelSize: Theme.fontCaption
            elide: Text.ElideRight
        }
        TrafficChart {
            objectName: "speedChart"
            Layout.fillWidth: true
            Layout.preferredHeight: 44
            Layout.topMargin: 4
            samples: card.samples
            color: card.accent
            background: card.color
            lineWidth: 2
        }
    }
}
