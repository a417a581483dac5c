import QtQuick
import Zembrio

// Base of every full-window page: knows its entry on the root stack.
Rectangle {
    property int entryId: 0
    readonly property bool isTopRoute: Navigator.topEntryId === entryId
    color: Theme.background
}
