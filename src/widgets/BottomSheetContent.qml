import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// The sheet at the bottom of the home screen: a grab handle and, only while connected, the four tabs
// and the selected tab's section. It can be dragged between its snap sizes and moves by itself to its
// open size when the tunnel connects and to its collapsed size otherwise.
Item {
    id: sheet
    required property VpnHomePageController controller
    // The height the size fractions refer to.
    property real availableHeight: parent ? parent.height : 0

    readonly property bool connected: TunnelController.connected
    readonly property real collapsedSize: snaps.collapsedSize
    readonly property real openSize: snaps.openSize
    property real fraction: collapsedSize

    height: Math.round(availableHeight * fraction)

    SheetSnaps {
        id: snaps
        availableHeight: sheet.availableHeight
    }
    function animateTo(target) {
        sizeAnimation.stop();
        sizeAnimation.to = target;
        sizeAnimation.start();
    }
    function animateForState() {
        animateTo(sheet.connected ? openSize : collapsedSize);
    }

    Component.onCompleted: fraction = connected ? openSize : collapsedSize
    onCollapsedSizeChanged: {
        if (!connected && !sizeAnimation.running && !grab.active)
            fraction = collapsedSize;
    }

    Connections {
        target: sheet.controller
        // After the next frame, so the new state's layout is in place first.
        function onSheetAnimationRequested() { Qt.callLater(sheet.animateForState) }
    }

    NumberAnimation {
        id: sizeAnimation
        target: sheet
        property: "fraction"
        duration: Theme.reduceMotion ? 0 : 500
        easing.type: Easing.OutCubic
    }

    Rectangle {
        id: panel
        anchors.fill: parent
        anchors.bottomMargin: -radius // square bottom corners
        radius: 22
        color: Theme.surface
        border.color: Theme.divider
    }

    // Grab area: the handle and the tab bar.
    MouseArea {
        id: grab
        property real startY: 0
        property real startFraction: 0
        property bool active: false
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 28
        enabled: sheet.connected
        cursorShape: enabled ? Qt.SizeVerCursor : Qt.ArrowCursor
        onPressed: (mouse) => {
            sizeAnimation.stop();
            startY = mapToItem(null, mouse.x, mouse.y).y;
            startFraction = sheet.fraction;
            active = true;
        }
        onPositionChanged: (mouse) => {
            if (!active || sheet.availableHeight <= 0)
                return;
            const y = mapToItem(null, mouse.x, mouse.y).y;
            const f = startFraction + (startY - y) / sheet.availableHeight;
            sheet.fraction = snaps.bounded(f);
        }
        onReleased: {
            active = false;
            sheet.animateTo(snaps.nearest(sheet.fraction));
        }
        onCanceled: {
            active = false;
            sheet.animateTo(snaps.nearest(sheet.fraction));
        }
    }

    Rectangle {
        id: handle
        objectName: "sheetHandle"
        width: 40; height: 4; radius: 2
        color: Theme.divider
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 12
    }

    RowLayout {
        id: tabBar
        objectName: "homeTabBar"
        visible: sheet.connected
        anchors.top: handle.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 6

        Repeater {
            model: ["ai", "skills", "metrics", "settings"]
            delegate: Button {
                id: tab
                required property string modelData
                required property int index
                readonly property bool selected: sheet.controller.selectedTab === index
                objectName: "home_" + modelData + "_tab"
                Layout.fillWidth: true
                flat: true
                focusPolicy: Qt.StrongFocus
                font.pixelSize: Theme.fontBody
                text: {
                    switch (index) {
                    case 0: return qsTrId("navAi");
                    case 1: return qsTrId("navSkills");
                    case 2: return qsTrId("navMetrics");
                    default: return qsTrId("navSettings");
                    }
                }
                Accessible.role: Accessible.PageTab
                Accessible.name: text
                Accessible.checkable: true
                Accessible.checked: selected
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                contentItem: Label {
                    text: parent.text
                    font.pixelSize: tab.font.pixelSize
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    font.bold: parent.selected
                    color: parent.selected ? Theme.accent : Theme.textSecondary
                }
                background: Rectangle {
                    implicitHeight: Math.round(36 * Theme.textScale)
                    radius: 10
                    color: tab.selected ? Theme.accentSoft : "transparent"
                    FocusRing {
                        target: tab
                        radius: 10
                    }
                }
                onClicked: sheet.controller.selectedTab = index
            }
        }
    }

    Flickable {
        id: scroller
        objectName: "homeSheetScroller"
        visible: sheet.connected
        interactive: sheet.connected
        clip: true
        anchors.top: tabBar.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        contentWidth: width
        contentHeight: sections.height + 24
        boundsBehavior: Flickable.StopAtBounds

        // Each tab opens at its top: a short tab must not open scrolled to where a long one was left.
        Connections {
            target: sheet.controller
            function onSelectedTabChanged() { scroller.contentY = 0 }
        }

        Item {
            id: sections
            width: scroller.width
            height: Math.max(aiSection.implicitHeight, skillsSection.implicitHeight,
                             statsWrapper.implicitHeight, settingsSection.implicitHeight)

            // A tab's content is made the first time the tab opens and kept from then on: tabs
            // nobody opens cost nothing, and one left and come back to keeps its state.
            component Section: ColumnLayout {
                id: section
                required property int tab
                required property Component content
                readonly property bool selected: sheet.controller.selectedTab === tab
                width: sections.width
                spacing: 6
                opacity: selected ? 1 : 0
                visible: opacity > 0
                // A tab fading out takes no taps: they belong to the one fading in beneath it.
                enabled: selected
                Behavior on opacity { NumberAnimation { duration: Theme.reduceMotion ? 0 : 400 } }

                readonly property bool opening: sheet.connected && selected
                onOpeningChanged: if (opening) contentLoader.active = true
                Component.onCompleted: if (opening) contentLoader.active = true

                Loader {
                    id: contentLoader
                    Layout.fillWidth: true
                    active: false // set once, never cleared
                    sourceComponent: section.content
                }
            }

            Section {
                id: aiSection
                objectName: "home_ai_section"
                tab: 0
                content: AiCard {}
            }
            Section {
                id: skillsSection
                objectName: "home_skills_section"
                tab: 1
                content: SkillsSection {
                    onReserveRequested: sheet.controller.selectedTab = 0
                }
            }
            Section {
                id: statsWrapper
                tab: 2
                content: StatsSection {
                    metrics: TunnelController.shownMetrics
                    uploadSamples: TunnelController.uploadSamples
                    downloadSamples: TunnelController.downloadSamples
                    latencySamples: TunnelController.latencySamples
                }
            }
            Section {
                id: settingsSection
                objectName: "home_settings_section"
                tab: 3
                content: SettingsSection {}
            }
        }
    }
}
