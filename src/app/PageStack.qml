import QtQuick
import Zembrio

// Renders the root page stack. Every entry is a full-window layer above the ones before it; an entry
// covered by a full page is hidden, so only what can be seen is drawn.
Item {
    id: stack
    objectName: "pageStack"

    Repeater {
        model: Navigator
        delegate: Loader {
            id: entry
            objectName: "navEntry"
            required property int index
            required property int entryId
            required property string type
            required property url source
            required property var properties
            required property bool covered

            width: stack.width
            height: stack.height
            z: index
            visible: !covered
            focus: Navigator.topEntryId === entryId
            Component.onCompleted: {
                const props = Object.assign({ entryId: entry.entryId }, entry.properties);
                setSource(entry.source, props);
            }
            onStatusChanged: {
                if (status === Loader.Error)
                    console.warn("Cannot show " + type);
            }
        }
    }
}
