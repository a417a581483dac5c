import QtQuick

// Centres its one child and never lets it grow wider than maxWidth.
Item {
    id: center
    property real maxWidth: 560
    default property alias content: holder.data

    Item {
        id: holder
        width: Math.min(center.width, center.maxWidth)
        height: center.height
        anchors.horizontalCenter: parent.horizontalCenter
    }
}
