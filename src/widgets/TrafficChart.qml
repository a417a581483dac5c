import QtQuick
import QtQuick.Shapes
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

    Shape {
        anchors.fill: parent
        visible: chart.heights.length >= 2

        ShapePath {
            objectName: "chartArea"
            strokeColor: "transparent"
            strokeWidth: 0
            fillGradient: LinearGradient {
                x1: 0; y1: 0
                x2: 0; y2: chart.height
                GradientStop { position: 0; color: Qt.rgba(chart.color.r, chart.color.g, chart.color.b, 0.35) }
                GradientStop { position: 1; color: Qt.rgba(chart.color.r, chart.color.g, chart.color.b, 0) }
            }
            PathPolyline {
                path: StatsFormat.areaPoints(chart.heights, chart.width, chart.height)
            }
        }

        ShapePath {
            objectName: "chartLine"
            strokeColor: chart.color
            strokeWidth: chart.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathPolyline {
                path: StatsFormat.linePoints(chart.heights, chart.width, chart.height)
            }
        }
    }
}
