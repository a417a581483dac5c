#pragma once

#include "base/errors.h"
#include "platform/webview_proxy_adapter.h"

#include <QList>
#include <QStringList>
#include <QUrl>

// Records what the web view was told. `supported` answers isSupported(); `failSetProxy` makes the
// next setProxy() throw.
class FakeWebViewProxyAdapter : public WebViewProxyAdapter {
public:
    bool isSupported() const override { return supported; }
    void setProxy(const QUrl& proxy) override
    {
        events << QStringLiteral("set ") + proxy.toString();
        if (failSetProxy)
            throw ZembrioError(QStringLiteral("web view refused the proxy"));
        current = proxy;
    }
    void clearProxy() override
    {
        events << QStringLiteral("clear");
        current.clear();
    }

    bool supported = true;
    bool failSetProxy = false;
    QUrl current;
    QStringList events;
};
