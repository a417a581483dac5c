import QtQuick
import QtQuick.Layouts
import Zembrio

// Live traffic: upload and download side by side, latency below. A pure function of the display
// figures and the three two-minute sample buffers it is given.
ColumnLayout {
    id: section
    objectName: "home_stats_section"
    // The display figures, keyed by their NetworkMetrics field names.
    property var metrics: ({})
    property var uploadSamples: []
    property var downloadSamples: []
    property var latencySamples: []

    spacing: 12

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        SpeedCard {
            objectName: "uploadCard"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            title: qsTrId("metricsUpload")
            rate: section.metrics.uploadBytesPerSecond || 0
            average: section.metrics.uploadAvgBytesPerSecond10s || 0
            samples: section.uploadSamples
            accent: Theme.accent
        }
        SpeedCard {
            objectName: "downloadCard"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            title: qsTrId("metricsDownload")
            rate: section.metrics.downloadBytesPerSecond || 0
            average: section.metrics.downloadAvgBytesPerSecond10s || 0
            samples: section.downloadSamples
            accent: "#B48CFF"
        }
    }
    LatencyCard {
        objectName: "latencyCard"
        Layout.fillWidth: true
        latest: section.metrics.latestLatencyMs || 0
        average: section.metrics.avgLatencyMs10s || 0
        samples: section.latencySamples
    }
}
