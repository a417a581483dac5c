import QtQuick
import QtQuick.Controls
import Zembrio

// First-run introduction: four slides, paged by swipe or button, then the start-up verification screen.
ZPage {
    id: page
    objectName: "introPage"
    color: "#0A0E1A"

    IntroPageController {
        id: ctl
        entryId: page.entryId
    }

    // One clock for every illustration: 0 → 1 every 8 seconds. It stands at 0 when reduced motion is
    // asked, and pauses while the page is hidden or covered.
    property real clock: 0
    NumberAnimation on clock {
        id: clockAnimation
        from: 0
        to: 1
        duration: ctl.clockPeriodMs
        loops: Animation.Infinite
        running: !ctl.reduceMotion && page.visible && page.isTopRoute
    }
    readonly property real wave: Math.sin(page.clock * 2 * Math.PI)

    // Paging by button: the list moves to the slide in 320 ms, slowing down as it lands.
    function goTo(target) {
        if (target >= 0 && target < ctl.slideCount)
            slides.currentIndex = target
    }

    // ---- Illustrations (decoration, driven by page.clock) ----

    component AgentArt: Item {
        Repeater {
            model: 3
            delegate: Rectangle {
                required property int index
                readonly property real size: 110 + index * 44 + 10 * Math.sin((page.clock + index / 3) * 2 * Math.PI)
                width: size
                height: size
                radius: size / 2
                anchors.centerIn: parent
                color: "transparent"
                border.color: Theme.accent
                border.width: 2
                opacity: 0.55 - index * 0.15
            }
        }
        Rectangle {
            objectName: "agentOrb"
            width: 90
            height: 90
            radius: 45
            anchors.centerIn: parent
            scale: 1 + 0.06 * page.wave
            gradient: Gradient {
                GradientStop { position: 0; color: "#7FB0FF" }
                GradientStop { position: 1; color: "#3A5BD9" }
            }
        }
        Rectangle {
            // A spark circling the orb.
            width: 10
            height: 10
            radius: 5
            color: Theme.success
            x: parent.width / 2 - 5 + 78 * Math.cos(page.clock * 2 * Math.PI)
            y: parent.height / 2 - 5 + 78 * Math.sin(page.clock * 2 * Math.PI)
        }
    }

    component SkillsArt: Item {
        Grid {
            anchors.centerIn: parent
            columns: 3
            spacing: 12
            Repeater {
                model: 9
                delegate: Rectangle {
                    required property int index
                    width: 52
                    height: 52
                    radius: 12
                    color: Theme.surfaceRaised
                    border.color: Theme.accent
                    border.width: 1
                    // Each tile lights up in turn.
                    readonly property real phase: (page.clock * 9 - index + 9) % 9
                    opacity: phase < 1 ? 1 : 0.45
                    Rectangle {
                        anchors.centerIn: parent
                        width: 20
                        height: 20
                        radius: index % 2 === 0 ? 10 : 4
                        color: index % 3 === 0 ? Theme.accent : (index % 3 === 1 ? Theme.success : "#FFB547")
                    }
                }
            }
        }
    }

    component BrowserArt: Item {
        Rectangle {
            id: window
            anchors.centerIn: parent
            width: Math.min(parent.width - 40, 260)
            height: 160
            radius: 12
            color: Theme.surface
            border.color: Theme.divider
            clip: true
            Row {
                x: 12
                y: 10
                spacing: 6
                Repeater {
                    model: 3
                    delegate: Rectangle {
                        required property int index
                        width: 10
                        height: 10
                        radius: 5
                        color: ["#FF5A6A", "#FFB547", "#3DDC97"][index]
                    }
                }
            }
            Rectangle {
                x: 60
                y: 8
                width: parent.width - 72
                height: 14
                radius: 7
                color: Theme.surfaceRaised
            }
            Column {
                x: 16
                y: 40
                spacing: 10
                Repeater {
                    model: 5
                    delegate: Rectangle {
                        required property int index
                        width: (window.width - 32) * (index % 2 === 0 ? 0.9 : 0.6)
                        height: 8
                        radius: 4
                        color: Theme.divider
                    }
                }
            }
            // A scan line: nothing left behind.
            Rectangle {
                width: parent.width
                height: 26
                y: 30 + page.clock * (parent.height - 40)
                opacity: 0.35
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: Theme.accent }
                }
            }
        }
    }

    ResponsiveCenter {
        anchors.fill: parent
        maxWidth: Theme.contentMaxWidth

        // Plain anchors and columns: sizes are known as items are made, so each text is laid out once
        // (a layout sizes its items only after they are complete, and wrapped texts then lay out twice).
        Item {
            anchors.fill: parent
            anchors.margins: 16

            Item {
                id: skipRow
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                height: skip.implicitHeight
                ZButton {
                    id: skip
                    objectName: "introSkipButton"
                    anchors.right: parent.right
                    kind: ZButton.Quiet
                    visible: !ctl.lastSlide
                    enabled: !ctl.lastSlide
                    text: qsTrId("introSkip")
                    onActivated: ctl.finish()
                }
            }

            ListView {
                id: slides
                objectName: "introSlides"
                anchors.top: skipRow.bottom
                anchors.topMargin: 12
                anchors.bottom: dots.top
                anchors.bottomMargin: 12
                anchors.left: parent.left
                anchors.right: parent.right
                orientation: ListView.Horizontal
                snapMode: ListView.SnapOneItem
                highlightRangeMode: ListView.StrictlyEnforceRange
                highlightMoveDuration: ctl.pageDurationMs
                highlightMoveVelocity: -1
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                // Slides are made as they come into view: the first page costs one slide, not two.
                cacheBuffer: 0
                // None before the list has its width: at width 0 every slide would fit, and all four
                // would be made.
                model: width > 0 ? ctl.slideCount : 0
                onCurrentIndexChanged: if (currentIndex >= 0) ctl.index = currentIndex

                delegate: Flickable {
                    id: slide
                    required property int index
                    objectName: "introSlide" + index
                    width: slides.width
                    height: slides.height
                    contentHeight: slideColumn.implicitHeight
                    boundsBehavior: Flickable.StopAtBounds
                    flickableDirection: Flickable.VerticalFlick
                    clip: true

                    Column {
                        id: slideColumn
                        width: slide.width
                        spacing: 14

                        // Only a slide in view draws its illustration: at rest the current one alone,
                        // while paging the two in between.
                        Loader {
                            objectName: "introArt"
                            width: parent.width
                            height: 220
                            // Placed by its index: a slide just made still stands at 0 for a moment.
                            active: Math.abs(slide.index * slides.width - slides.contentX) < slides.width
                            sourceComponent: [agentArt, skillsArt, secureArt, browserArt][slide.index]
                        }
                        Label {
                            objectName: "introTitle"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            font.pixelSize: Theme.fontHeading
                            font.bold: true
                            color: Theme.textPrimary
                            text: [qsTrId("introSlideAgentTitle"), qsTrId("introSlideSkillsTitle"),
                                   qsTrId("introSlideSecureTitle"), qsTrId("introSlideBrowserTitle")][slide.index]
                        }
                        Label {
                            objectName: "introBody"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            color: Theme.textSecondary
                            text: [qsTrId("introSlideAgentBody"), qsTrId("introSlideSkillsBody"),
                                   qsTrId("introSlideSecureBody"), qsTrId("introSlideBrowserBody")][slide.index]
                        }
                        Repeater {
                            model: slide.index === 1 ? 4 : 0
                            delegate: Row {
                                required property int index
                                anchors.horizontalCenter: parent.horizontalCenter
                                spacing: 8
                                // A drawn tick: a glyph would pull in a fallback font of its own.
                                Item {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 14
                                    height: 14
                                    Rectangle {
                                        x: 1; y: 7
                                        width: 6; height: 2.5
                                        radius: 1
                                        rotation: 45
                                        color: Theme.success
                                    }
                                    Rectangle {
                                        x: 4; y: 5.5
                                        width: 10; height: 2.5
                                        radius: 1
                                        rotation: -50
                                        color: Theme.success
                                    }
                                }
                                Label {
                                    objectName: "introBullet"
                                    color: Theme.textPrimary
                                    text: [qsTrId("introBulletAmazon"), qsTrId("introBulletStock"),
                                           qsTrId("introBulletLogistics"), qsTrId("introBulletAds")][index]
                                }
                            }
                        }
                    }
                }
            }

            Row {
                id: dots
                objectName: "introDots"
                anchors.bottom: mainButton.top
                anchors.bottomMargin: 12
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                Repeater {
                    model: ctl.slideCount
                    delegate: Rectangle {
                        required property int index
                        objectName: "introDot" + index
                        width: index === ctl.index ? 24 : 8
                        height: 8
                        radius: 4
                        color: index === ctl.index ? Theme.accent : Theme.divider
                        Behavior on width {
                            NumberAnimation { duration: Theme.reduceMotion ? 0 : 200 }
                        }
                    }
                }
            }

            ZButton {
                id: mainButton
                objectName: "introNextButton"
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                text: ctl.lastSlide ? qsTrId("introGetStarted") : qsTrId("introNext")
                onActivated: {
                    if (ctl.lastSlide)
                        ctl.finish()
                    else
                        page.goTo(ctl.index + 1)
                }
            }
        }
    }

    Component { id: agentArt; AgentArt {} }
    Component { id: skillsArt; SkillsArt {} }
    // Named by file, not by type: the shield's shapes module is read when this slide first shows,
    // not with the page.
    Component {
        id: secureArt
        Loader {
            source: "IntroSecureArt.qml"
            onLoaded: item.clock = Qt.binding(() => page.clock)
        }
    }
    Component { id: browserArt; BrowserArt {} }
}
