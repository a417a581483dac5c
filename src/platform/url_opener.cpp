/*
 * Opens URLs through QDesktopServices by default, via a replaceable process-wide opener held in a
 * static slot. It also reads and writes the running QGuiApplication's clipboard.
 */
#include "platform/url_opener.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

namespace {
class DesktopUrlOpener final : public UrlOpener {
public:
    // An invalid URL returns false without asking the desktop.
    bool open(const QUrl& url) override { return url.isValid() && QDesktopServices::openUrl(url); }
};

std::shared_ptr<UrlOpener>& slot()
{
    static std::shared_ptr<UrlOpener> opener = std::make_shared<DesktopUrlOpener>();
    return opener;
}
} // namespace

UrlOpener& UrlOpener::shared()
{
    return *slot();
}

void UrlOpener::setShared(std::shared_ptr<UrlOpener> opener)
{
    slot() = std::move(opener);
}

namespace Clipboard {
void setText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

QString text()
{
    return QGuiApplication::clipboard()->text();
}
} // namespace Clipboard
