import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// Version, copyright holder, the support address and the legal pages.
ZSheet {
    id: sheet
    objectName: "aboutSheet"
    heightFraction: 0.46
    minHeightFraction: 0.36
    maxHeightFraction: 0.72

    AboutSheetController {
        id: ctl
    }
    Component.onCompleted: ctl.open()
    Component.onDestruction: ctl.close()

    // One line of the panel; a row with an action shows its value in the accent colour and a chevron.
    component AboutRow: RowButton {
        id: row
        property string title
        property string value
        property bool actionable: false
        Layout.fillWidth: true
        focusPolicy: actionable ? Qt.StrongFocus : Qt.NoFocus
        Accessible.role: actionable ? Accessible.Link : Accessible.StaticText
        Accessible.name: title + ": " + value
        contentItem: RowLayout {
            spacing: 8
            Label {
                text: row.title
                color: Theme.textPrimary
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
            Label {
                objectName: row.objectName + "Value"
                text: row.value
                color: row.actionable ? Theme.accent : Theme.textSecondary
                elide: Text.ElideMiddle
                Layout.maximumWidth: row.width * 0.6
            }
            Label {
                visible: row.actionable
                // A mirrored character: right to left, the text shows it pointing left.
                text: "\u203A"
                color: Theme.accent
                font.pixelSize: Theme.fontEmphasis
            }
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight + 20
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: 20
            width: scroller.width - 40
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Label {
                    text: "\u2139"
                    font.pixelSize: Theme.fontSymbol
                    color: Theme.accent
                    Accessible.ignored: true
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        objectName: "aboutTitle"
                        Layout.fillWidth: true
                        text: qsTrId("profileAbout")
                        font.pixelSize: Theme.fontTitle
                        font.bold: true
                        color: Theme.textPrimary
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Label {
                        Layout.fillWidth: true
                        text: qsTrId("aboutSubtitle")
                        color: Theme.textSecondary
                        wrapMode: Text.Wrap
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: panel.implicitHeight
                radius: Theme.radius
                color: Theme.surfaceRaised

                ColumnLayout {
                    id: panel
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 0

                    AboutRow {
                        objectName: "aboutVersionRow"
                        title: qsTrId("aboutVersion")
                        value: ctl.versionFailed ? qsTrId("aboutUnavailable")
                               : ctl.version.length > 0 ? ctl.version : qsTrId("aboutLoading")
                    }
                    Rectangle { Layout.fillWidth: true; height: 1; color: Theme.divider }
                    AboutRow {
                        objectName: "aboutCopyrightRow"
                        title: qsTrId("aboutCopyright")
                        value: ctl.companyName
                    }
                    Rectangle { Layout.fillWidth: true; height: 1; color: Theme.divider }
                    AboutRow {
                        id: emailRow
                        objectName: "aboutCustomerServiceRow"
                        title: qsTrId("aboutCustomerService")
                        value: ctl.supportEmail
                        actionable: true
                        focus: true
                        onActivated: if (actionable) ctl.composeEmail()
                    }
                    Rectangle { Layout.fillWidth: true; height: 1; color: Theme.divider }
                    AboutRow {
                        objectName: "aboutPrivacyRow"
                        title: qsTrId("aboutPrivacyPolicy")
                        value: qsTrId("aboutViewOnline")
                        actionable: true
                        onActivated: if (actionable) ctl.openPrivacyPolicy()
                    }
                    Rectangle { Layout.fillWidth: true; height: 1; color: Theme.divider }
                    AboutRow {
                        objectName: "aboutTermsRow"
                        title: qsTrId("aboutTermsOfUse")
                        value: qsTrId("aboutViewOnline")
                        actionable: true
                        onActivated: if (actionable) ctl.openTermsOfUse()
                    }
                }
            }
        }
    }
}
