import QtQuick
import QtQuick.Controls
import Zembrio

// A sheet that rises from the bottom over the page that opened it. Tapping the dimmed backdrop or
// pressing Escape closes it. A sheet given a range of heights opens at `heightFraction` of the window
// and its handle drags it within that range; other sheets fit their content.
Item {
    id: sheet
    property int entryId: 0
    property string title
    property real heightFraction: 0.6
    property real minHeightFraction: heightFraction
    property real maxHeightFraction: heightFraction
    readonly property bool resizable: maxHeightFraction > minHeightFraction
    // The dragged height of a resizable sheet.
    property real fraction: heightFraction
    default property alias content: body.data

    function close(result) { Navigator.close(entryId, result) }

    focus: true
    // The keyboard moves into the sheet as it opens, and Tab stays inside it.
    Component.onCompleted: {
        forceActiveFocus();
        FocusTrap.hold(sheet);
    }
    Component.onDestruction: FocusTrap.release(sheet)
    Shortcut {
        sequences: [StandardKey.Cancel, StandardKey.Back]
        enabled: Navigator.topEntryId === sheet.entryId && sheet.visible
        onActivated: sheet.close()
    }

    Rectangle {
        anchors.fill: parent
        color: "#99000000"
        MouseArea {
            anchors.fill: parent
            onClicked: sheet.close()
        }
    }

    Rectangle {
        id: panel
        objectName: "sheetPanel"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: sheet.resizable
                ? Math.round(parent.height * Math.max(sheet.minHeightFraction, Math.min(sheet.maxHeightFraction, sheet.fraction)))
                : Math.min(parent.height * 0.9, Math.max(parent.height * sheet.heightFraction, titleLabel.height + body.childrenRect.height + 64))
        radius: 20
        color: Theme.surface
        MouseArea { anchors.fill: parent } // taps on the panel stay on the panel

        // The grab strip of a resizable sheet: the handle and the space around it.
        MouseArea {
            id: grab
            objectName: "sheetGrab"
            property real startY: 0
            property real startFraction: 0
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 28
            enabled: sheet.resizable
            cursorShape: enabled ? Qt.SizeVerCursor : Qt.ArrowCursor
            onPressed: (mouse) => {
                startY = mapToItem(null, mouse.x, mouse.y).y;
                startFraction = sheet.fraction;
            }
            onPositionChanged: (mouse) => {
                if (sheet.height <= 0)
                    return;
                const y = mapToItem(null, mouse.x, mouse.y).y;
                const f = startFraction + (startY - y) / sheet.height;
                sheet.fraction = Math.max(sheet.minHeightFraction, Math.min(sheet.maxHeightFraction, f));
            }
        }

        Rectangle {
            id: handle
            width: 40; height: 4; radius: 2
            color: Theme.divider
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 10
        }
        Label {
            id: titleLabel
            objectName: "sheetTitle"
            text: sheet.title
            visible: text.length > 0
            font.pixelSize: Theme.fontTitle
            font.bold: true
            color: Theme.textPrimary
            wrapMode: Text.Wrap
            anchors.top: handle.bottom
            anchors.topMargin: 16
            anchors.left: parent.left
            anchors.right: closeButton.left
            anchors.leftMargin: 20
            anchors.rightMargin: 8
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        // The way out for keyboard and screen-reader users (the backdrop and Escape do the same).
        IconButton {
            id: closeButton
            objectName: "sheetCloseButton"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: titleLabel.visible ? titleLabel.verticalCenter : undefined
            anchors.top: titleLabel.visible ? undefined : handle.bottom
            text: "\u2715"
            font.pixelSize: Theme.fontBody
            label: qsTrId("a11yCloseSheet")
            onActivated: sheet.close()
        }
        Item {
            id: body
            // Sheets with a header of their own leave the title empty: no gap for it.
            anchors.top: titleLabel.visible ? titleLabel.bottom : handle.bottom
            anchors.topMargin: 12
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
        }
    }
}
