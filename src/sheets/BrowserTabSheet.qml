import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// The browser's open tabs: a row per tab with its thumbnail, title and address; a tap selects it, the
// close button removes it (the sheet stays), and the last row adds a tab.
ZSheet {
    id: sheet
    objectName: "browserTabSheet"
    title: qsTrId("browserTabs")
    heightFraction: 0.6

    property BrowserPageController controller: null

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ListView {
            id: list
            objectName: "browserTabList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: sheet.controller ? sheet.controller.tabs : null
            keyNavigationEnabled: true
            delegate: RowButton {
                id: row
                required property int index
                required property string title
                required property string url
                required property string thumbnail
                readonly property bool active: sheet.controller && sheet.controller.activeIndex === index
                objectName: "browserTabRow_" + index
                width: ListView.view.width
                height: 64
                highlighted: active
                Accessible.name: title.length > 0 ? title : qsTrId("browserNewTab")
                onActivated: {
                    if (!sheet.controller)
                        return
                    const ctl = sheet.controller
                    const i = index
                    sheet.close()
                    ctl.selectTab(i)
                }
                contentItem: RowLayout {
                    spacing: 12
                    Rectangle {
                        Layout.preferredWidth: 72
                        Layout.preferredHeight: 48
                        radius: 6
                        color: Theme.surfaceRaised
                        clip: true
                        Image {
                            objectName: "browserTabThumbnail"
                            anchors.fill: parent
                            visible: row.thumbnail.length > 0
                            source: row.thumbnail
                            fillMode: Image.PreserveAspectCrop
                            asynchronous: true
                        }
                        Label {
                            anchors.centerIn: parent
                            visible: row.thumbnail.length === 0
                            text: "\u25CE"
                            color: Theme.textSecondary
                            font.pixelSize: 22
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            text: row.title.length > 0 ? row.title : qsTrId("browserNewTab")
                            color: Theme.textPrimary
                            elide: Text.ElideRight
                            font.bold: row.active
                        }
                        Label {
                            Layout.fillWidth: true
                            text: row.url
                            color: Theme.textSecondary
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignLeft
                            LayoutMirroring.enabled: false
                            font.pixelSize: Theme.baseFontSize - 2
                        }
                    }
                    IconButton {
                        objectName: "browserCloseTabButton"
                        text: "\u2715"
                        font.pixelSize: Theme.fontBody
                        label: qsTrId("browserCloseTab")
                        onActivated: if (sheet.controller) sheet.controller.removeTab(row.index)
                    }
                }
            }
        }

        ZButton {
            objectName: "browserSheetNewTab"
            Layout.fillWidth: true
            Layout.margins: 12
            kind: ZButton.Secondary
            text: qsTrId("browserNewTab")
            onActivated: {
                if (!sheet.controller)
                    return
                const ctl = sheet.controller
                sheet.close()
                ctl.newTab()
            }
        }
    }
}
