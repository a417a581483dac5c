import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zembrio

// Help and support: the Telegram support bot, a support request written here, and a diagnostics
// export with private data taken out.
ZPage {
    id: page
    objectName: "helpSupportPage"

    HelpSupportPageController {
        id: ctl
        onFieldsCleared: {
            descriptionField.text = "";
            emailField.text = "";
        }
    }
    Component.onCompleted: {
        ctl.open();
        telegramButton.forceActiveFocus();
    }
    Component.onDestruction: ctl.close()

    function leave() { Navigator.close(page.entryId) }
    function send() {
        // The fields give up the keyboard before the check, as a submit does.
        sendButton.forceActiveFocus();
        ctl.submit(descriptionField.text, emailField.text);
    }

    Keys.onEscapePressed: leave()

    ResponsiveCenter {
        anchors.fill: parent
        maxWidth: Theme.contentMaxWidth

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 8
                spacing: 8
                BackButton {
                    objectName: "helpSupportBackButton"
                    onActivated: page.leave()
                }
                Label {
                    objectName: "helpSupportTitle"
                    Layout.fillWidth: true
                    text: qsTrId("profileHelpSupport")
                    font.pixelSize: Theme.fontTitle
                    font.bold: true
                    color: Theme.textPrimary
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
            }

            Flickable {
                id: scroller
                Layout.fillWidth: true
                Layout.fillHeight: true
                contentWidth: width
                contentHeight: content.implicitHeight + 32
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                ColumnLayout {
                    id: content
                    x: 16
                    y: 8
                    width: scroller.width - 32
                    spacing: 14

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        Label {
                            text: "\u2753"
                            font.pixelSize: Theme.fontHeading
                            color: Theme.accent
                            Accessible.ignored: true
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: qsTrId("helpSupportContactTitle")
                                font.pixelSize: Theme.fontEmphasis
                                font.bold: true
                                color: Theme.textPrimary
                                Accessible.role: Accessible.Heading
                                Accessible.name: text
                            }
                            Label {
                                objectName: "helpSupportSignedIn"
                                Layout.fillWidth: true
                                text: ctl.signedInEmail.length > 0
                                      ? qsTrId("helpSupportSignedInAs").arg(ctl.signedInEmail)
                                      : qsTrId("helpSupportSignedInAccount")
                                color: Theme.textSecondary
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                        }
                    }

                    CardButton {
                        id: telegramButton
                        objectName: "helpSupportTelegramButton"
                        Layout.fillWidth: true
                        padding: 12
                        text: qsTrId("helpSupportOpenTelegram")
                        Accessible.name: text
                        onActivated: ctl.openTelegram()
                        contentItem: RowLayout {
                            spacing: 10
                            // The Telegram mark: a white paper plane on a round blue gradient.
                            Rectangle {
                                implicitWidth: 28
                                implicitHeight: 28
                                radius: 14
                                gradient: Gradient {
                                    GradientStop { position: 0.0; color: "#37AEE2" }
                                    GradientStop { position: 1.0; color: "#1E96C8" }
                                }
                                Canvas {
                                    anchors.fill: parent
                                    onPaint: {
                                        const c = getContext("2d");
                                        c.reset();
                                        c.fillStyle = "white";
                                        c.beginPath();
                                        c.moveTo(6, 14);
                                        c.lineTo(22, 7);
                                        c.lineTo(19, 22);
                                        c.lineTo(14, 17);
                                        c.lineTo(11, 20);
                                        c.lineTo(11, 16);
                                        c.closePath();
                                        c.fill();
                                    }
                                }
                            }
                            Label {
                                Layout.fillWidth: true
                                text: telegramButton.text
                                color: Theme.textPrimary
                                wrapMode: Text.Wrap
                            }
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.divider }
                        Label {
                            text: qsTrId("helpSupportEmailDivider")
                            color: Theme.textSecondary
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.divider }
                    }

                    Rectangle {
                        objectName: "helpSupportSentBanner"
                        visible: ctl.sent
                        Layout.fillWidth: true
                        implicitHeight: sentLabel.implicitHeight + 20
                        radius: Theme.radius
                        color: "#1F3D33"
                        Label {
                            id: sentLabel
                            anchors.fill: parent
                            anchors.margins: 10
                            text: "\u2713 " + qsTrId("helpSupportSent")
                            color: Theme.success
                            wrapMode: Text.Wrap
                            Accessible.role: Accessible.AlertMessage
                            Accessible.name: qsTrId("helpSupportSent")
                        }
                    }
                    Rectangle {
                        objectName: "helpSupportErrorBanner"
                        visible: ctl.error.length > 0
                        Layout.fillWidth: true
                        implicitHeight: errorLabel.implicitHeight + 20
                        radius: Theme.radius
                        color: "#3D1F26"
                        Label {
                            id: errorLabel
                            objectName: "helpSupportErrorText"
                            anchors.fill: parent
                            anchors.margins: 10
                            text: ctl.error
                            color: Theme.danger
                            wrapMode: Text.Wrap
                            Accessible.role: Accessible.AlertMessage
                            Accessible.name: text
                        }
                    }

                    Label {
                        text: qsTrId("helpSupportDescriptionLabel")
                        color: Theme.textSecondary
                    }
                    ScrollView {
                        Layout.fillWidth: true
                        Layout.preferredHeight: Math.max(7, Math.min(10, descriptionField.lineCount)) * 22 + 20
                        TextArea {
                            id: descriptionField
                            objectName: "helpSupportDescriptionField"
                            wrapMode: TextEdit.Wrap
                            placeholderText: qsTrId("helpSupportDescriptionLabel")
                            Accessible.name: qsTrId("helpSupportDescriptionLabel")
                            Accessible.description: ctl.descriptionError.length > 0 ? qsTrId(ctl.descriptionError) : ""
                            // Enter adds a line; Tab moves on.
                            KeyNavigation.priority: KeyNavigation.BeforeItem
                            KeyNavigation.tab: emailField
                            KeyNavigation.backtab: telegramButton
                        }
                    }
                    Label {
                        objectName: "helpSupportDescriptionError"
                        visible: ctl.descriptionError.length > 0
                        Layout.fillWidth: true
                        text: ctl.descriptionError.length > 0 ? qsTrId(ctl.descriptionError) : ""
                        color: Theme.danger
                        wrapMode: Text.Wrap
                    }

                    TextField {
                        id: emailField
                        objectName: "helpSupportEmailField"
                        Layout.fillWidth: true
                        placeholderText: qsTrId("helpSupportAlternativeEmailLabel")
                        Accessible.name: qsTrId("helpSupportAlternativeEmailLabel")
                        Accessible.description: ctl.emailError.length > 0 ? qsTrId(ctl.emailError) : ""
                        maximumLength: FieldLimits.email
                        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                        LayoutMirroring.enabled: false
                        onAccepted: page.send()
                    }
                    LimitNote {
                        objectName: "helpSupportEmailLimit"
                        field: emailField
                    }
                    Label {
                        objectName: "helpSupportEmailError"
                        visible: ctl.emailError.length > 0
                        Layout.fillWidth: true
                        text: ctl.emailError.length > 0 ? qsTrId(ctl.emailError) : ""
                        color: Theme.danger
                        wrapMode: Text.Wrap
                    }

                    ZButton {
                        id: sendButton
                        objectName: "helpSupportSendButton"
                        Layout.fillWidth: true
                        kind: ZButton.Primary
                        busy: ctl.sending
                        text: ctl.sending ? qsTrId("helpSupportSending") : qsTrId("helpSupportSendRequest")
                        onActivated: page.send()
                    }

                    Rectangle { Layout.fillWidth: true; Layout.topMargin: 8; height: 1; color: Theme.divider }

                    Label {
                        Layout.fillWidth: true
                        text: qsTrId("helpSupportDiagnosticsTitle")
                        font.bold: true
                        color: Theme.textPrimary
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Label {
                        objectName: "helpSupportDiagnosticsNote"
                        Layout.fillWidth: true
                        text: qsTrId("helpSupportDiagnosticsRedactionNote")
                        color: Theme.textSecondary
                        wrapMode: Text.Wrap
                    }
                    ZButton {
                        id: exportButton
                        objectName: "helpSupportExportButton"
                        Layout.fillWidth: true
                        kind: ZButton.Secondary
                        busy: ctl.exporting
                        text: ctl.exporting ? qsTrId("helpSupportExportingDiagnostics") : qsTrId("helpSupportExportDiagnostics")
                        onActivated: ctl.exportDiagnostics()
                    }
                    Label {
                        objectName: "helpSupportExportResult"
                        visible: text.length > 0
                        Layout.fillWidth: true
                        text: ctl.exportFailed ? qsTrId("helpSupportDiagnosticsFailed")
                              : ctl.exportRemoved >= 0 ? qsTrId("helpSupportDiagnosticsSaved").arg(ctl.exportRemoved)
                              : ""
                        color: ctl.exportFailed ? Theme.danger : Theme.success
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.AlertMessage
                        Accessible.name: text
                    }
                }
            }
        }
    }
}
