import QtQuick
import Zembrio

// The tweaks' language choice: the language sheet under the tweaks' title and row identities.
LanguageSheet {
    objectName: "tweaksLanguageSheet"
    title: qsTrId("tweaksTestLanguage")
    rowPrefix: "tweak_language_"
    automaticName: "tweak_language_automatic"
}
