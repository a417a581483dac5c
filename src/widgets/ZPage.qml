import QtQuick
import Zembrio

// Base of every full-window page: knows its entry on the root stack. A page that can be left sets
// `canGoBack` and handles `backRequested`: Escape (and the platform's Back key) asks for it while the
// page is the top of the stack. A page with controls along its bottom edge (an input bar, a toolbar)
// sets `bottomBarHeight`: notices then show above them.
Rectangle {
    id: page
    property int entryId: 0
    readonly property bool isTopRoute: Navigator.topEntryId === entryId
    property bool canGoBack: false
    property real bottomBarHeight: 0
    signal backRequested()
    color: Theme.background

    Binding {
        target: Notices
        property: "clearance"
        value: page.bottomBarHeight
        when: page.isTopRoute
        restoreMode: Binding.RestoreNone
    }

    Shortcut {
        sequences: [StandardKey.Cancel, StandardKey.Back]
        enabled: page.canGoBack && page.isTopRoute && page.visible
        onActivated: page.backRequested()
    }
}
