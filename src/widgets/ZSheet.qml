import QtQuick
import QtQuick.Controls
import Zembrio

// A sheet that rises from the bottom over the page that opened it. Tapping the dimmed backdrop or
// pressing Escape closes it.
Item {
    id: sheet
    property int entryId: 0
    property string title
    property real heightFraction: 0.6
    default property alias content: body.data

    function close(result) { Navigator.close(entryId, result) }

    focus: true
    Keys.onEscapePressed: close()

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
        height: Math.min(parent.height * 0.9, Math.max(parent.height * sheet.heightFraction, titleLabel.height + body.childrenRect.height + 64))
        radius: 20
        color: Theme.surface
        MouseArea { anchors.fill: parent } // taps on the panel stay on the panel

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
            font.pixelSize: 20
            font.bold: true
            color: Theme.textPrimary
            anchors.top: handle.bottom
            anchors.topMargin: 16
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 20
            anchors.rightMargin: 20
        }
        Item {
            id: body
            anchors.top: titleLabel.bottom
            anchors.topMargin: 12
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
        }
    }
}
