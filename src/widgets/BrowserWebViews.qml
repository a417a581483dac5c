import QtQuick
import QtWebEngine
import Zembrio

// The web views of the browser's tabs, stacked, only the active one visible. Loaded by the browser
// screen once its proxy is ready: this file is the only one that brings in the web engine.
Item {
    id: root
    property BrowserPageController controller: null

    // Off the record: cookies, cache and history live in memory and end with the screen.
    WebEngineProfile {
        id: privateProfile
        offTheRecord: true
        httpCacheType: WebEngineProfile.MemoryHttpCache
        persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
    }

    Repeater {
        model: root.controller ? root.controller.tabs : null
        delegate: WebEngineView {
            id: view
            required property int tabKey
            required property url initialUrl
            objectName: "browserWebView_" + tabKey
            anchors.fill: parent
            visible: root.controller && root.controller.activeKey === tabKey
            profile: privateProfile
            settings.javascriptEnabled: true
            url: initialUrl

            Component.onCompleted: root.controller.viewCreated(tabKey)
            onLoadingChanged: function(request) {
                switch (request.status) {
                case WebEngineView.LoadStartedStatus:
                    root.controller.loadStarted(tabKey, request.url)
                    break
                case WebEngineView.LoadFailedStatus:
                    root.controller.loadFailed(tabKey, request.url, root.errorType(request.errorDomain), request.errorString)
                    break
                default:
                    root.controller.loadStopped(tabKey, request.url, view.title, view.canGoBack, view.canGoForward)
                }
            }
            onLoadProgressChanged: root.controller.loadProgress(tabKey, loadProgress)
            onTitleChanged: root.controller.titleChanged(tabKey, title)
            onUrlChanged: root.controller.historyUpdated(tabKey, url, canGoBack, canGoForward)
            onCanGoBackChanged: root.controller.historyUpdated(tabKey, url, canGoBack, canGoForward)
            onCanGoForwardChanged: root.controller.historyUpdated(tabKey, url, canGoBack, canGoForward)
            // A page's console messages carry its addresses: the private browser keeps them out of
            // the log (the engine writes them there when nobody takes them).
            onJavaScriptConsoleMessage: function(level, message, lineNumber, sourceID) {}
            // A link meant for a new window opens in a new tab; windows a script opens by itself do not.
            onNewWindowRequested: function(request) {
                if (request.userInitiated)
                    root.controller.openInNewTab(request.requestedUrl)
            }

            Connections {
                target: root.controller
                function onLoadRequested(key, address) { if (key === view.tabKey) view.url = address }
                function onReloadRequested(key) { if (key === view.tabKey) view.reload() }
                function onStopRequested(key) { if (key === view.tabKey) view.stop() }
                function onBackRequested(key) { if (key === view.tabKey) view.goBack() }
                function onForwardRequested(key) { if (key === view.tabKey) view.goForward() }
                function onThumbnailRequested(key) {
                    if (key !== view.tabKey)
                        return
                    const started = view.grabToImage(function(result) {
                        root.controller.thumbnailTaken(key, result.image)
                    }, Qt.size(144, 96))
                    if (!started)
                        root.controller.thumbnailTaken(key, undefined)
                }
            }
        }
    }

    function errorType(domain) {
        switch (domain) {
        case WebEngineView.InternalErrorDomain: return "internal"
        case WebEngineView.ConnectionErrorDomain: return "connection"
        case WebEngineView.CertificateErrorDomain: return "certificate"
        case WebEngineView.HttpErrorDomain: return "http"
        case WebEngineView.FtpErrorDomain: return "ftp"
        case WebEngineView.DnsErrorDomain: return "dns"
        default: return "unknown"
        }
    }
}
