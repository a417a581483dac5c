import QtQuick
import Zembrio

// A two-minute chart of one sample buffer: an area fading from the colour at the top to nothing at the
// bottom, under a line through the samples (oldest at the left edge). It redraws only when it is given
// another sample list, or another size or colour.
Item {
    id: chart
    property var samples: []
    property int minimumScale: 1
    property color color: Theme.accent
    property real lineWidth: 2

    readonly property var heights: StatsFormat.normalize(samples, minimumScale)

    TrafficChartPlot {
        anchors.fill: parent
        heights: chart.heights
        color: chart.color
        lineWidth: chart.lineWidth
    }
}
