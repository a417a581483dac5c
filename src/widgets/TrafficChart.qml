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
    // The plain colour behind the chart, when it has one (see TrafficChartPlot.background).
    property color background: "transparent"
    property int gridLines: 0
    property color gridColor: "transparent"

    // StatsFormat.normalize(samples, minimumScale), made by the plot.
    readonly property alias heights: plot.heights

    TrafficChartPlot {
        id: plot
        anchors.fill: parent
        samples: chart.samples
        minimumScale: chart.minimumScale
        color: chart.color
        lineWidth: chart.lineWidth
        background: chart.background
        gridLines: chart.gridLines
        gridColor: chart.gridColor
    }
}
