import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zembrio

ApplicationWindow {
    id: window
    objectName: "mainWindow"
    width: 440
    height: 860
    minimumWidth: 360
    minimumHeight: 560
    visible: true
    title: qsTrId("appTitle")
    color: Theme.background

    Material.theme: Material.Dark
    Material.accent: Theme.accent
    Material.primary: Theme.accent
    Material.background: Theme.background

    // Persian lays the whole interface out right to left.
    LayoutMirroring.enabled: AppLocaleController.rightToLeft
    LayoutMirroring.childrenInherit: true
    locale: AppLocaleController.formatLocale
    font.pixelSize: Theme.fontBody

    PageStack {
        anchors.fill: parent
    }

    // Made with the first notice: most sessions show none, and the first frame need not wait for it.
    Loader {
        id: noticeLoader
        z: 10000
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        anchors.bottomMargin: 16 + Notices.clearance
        active: false // set once, never cleared
        sourceComponent: NoticeBar {}
        Connections {
            target: Notices
            function onTextChanged() { noticeLoader.active = true }
        }
    }
}
