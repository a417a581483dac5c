import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// A sheet whose content is one column that scrolls when the sheet is lower than it needs; its handle
// drags it between 40% and 92% of the window.
ZSheet {
    id: sheet
    default property alias columnContent: column.data
    property alias spacing: column.spacing
    heightFraction: 0.7
    minHeightFraction: 0.4
    maxHeightFraction: 0.92

    // Named, not left to the default property: that one now fills the column.
    content: Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: scroller.width - 40
            x: 20
            spacing: 14
        }
    }
}
