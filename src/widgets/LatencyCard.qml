import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// Latency: the current value, its 10-second average and a two-minute area chart drawn against a
// full scale of at least 60 ms, with a grid and fixed axis labels.
Rectangle {
    id: card
    property real latest: 0
    property real average: 0
    property var samples: []
    property color accent: Theme.success

    implicitHeight: column.implicitHeight + 24
    radius: Theme.radius
    color: Theme.surfaceRaised

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: qsTrId("metricsLatency")
                color: card.accent
                font.pixelSize: Theme.fontSmall
                font.bold: true
            }
            Label {
                objectName: "latencyValue"
                text: qsTrId("statsMilliseconds").arg(card.latest >= 1 ? card.latest : card.average)
                color: Theme.textPrimary
                font.pixelSize: Theme.fontIcon
                font.bold: true
            }
        }
        Label {
            objectName: "latencyAverage"
            text: qsTrId("metricsLatencyAverage10s").arg(card.average)
            color: Theme.textSecondary
            font.pixelSize: Theme.fontCaption
        }

        Item {
            id: plotArea
            Layout.fillWidth: true
            Layout.preferredHeight: 110
            Layout.topMargin: 6
            // Axis figures read the same in every language and direction.
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true

            Item {
                id: yLabels
                anchors.left: parent.left
                anchors.top: plot.top
                anchors.bottom: plot.bottom
                width: 36
                Repeater {
                    model: ["60ms", "40ms", "20ms", "0"]
                    delegate: Label {
                        required property string modelData
                        required property int index
                        y: index * plot.height / 3 - height / 2
                        width: yLabels.width
                        text: modelData
                        color: Theme.textSecondary
                        font.pixelSize: Theme.fontTiny
                    }
                }
            }

            Item {
                id: plot
                objectName: "latencyPlot"
                anchors.left: yLabels.right
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.topMargin: 6
                anchors.bottom: xLabels.top
                anchors.bottomMargin: 4

                TrafficChart {
                    objectName: "latencyChart"
                    anchors.fill: parent
                    samples: card.samples
                    minimumScale: 60
                    color: card.accent
                    background: card.color
                    gridLines: 4
                    gridColor: Theme.divider
                    lineWidth: 2.5
                }
            }

            Item {
                id: xLabels
                anchors.left: plot.left
                anchors.right: plot.right
                anchors.bottom: parent.bottom
                height: 14
                Repeater {
                    model: ["0", "30s", "1m", "1:30", "2m"]
                    delegate: Label {
                        required property string modelData
                        required property int index
                        x: Math.max(0, Math.min(xLabels.width - width, index * xLabels.width / 4 - width / 2))
                        text: modelData
                        color: Theme.textSecondary
                        font.pixelSize: Theme.fontTiny
                    }
                }
            }
        }
    }
}
