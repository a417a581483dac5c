import QtQuick
import Zembrio

// Nothing but the start-up background while the decision is pending, so no screen flashes.
ZPage {
    id: page
    objectName: "startupGate"
    color: "#0A0E1A"

    StartupGateController {
        entryId: page.entryId
    }
}
