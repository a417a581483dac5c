#pragma once

#include <memory>
#include <QString>
#include <QUrl>

// Opens URLs and e-mail drafts in external applications, and puts text on the clipboard.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when no application could take it.
    virtual bool open(const QUrl& url) = 0;

    static UrlOpener& shared();
    static void setShared(std::shared_ptr<UrlOpener> opener);
};

namespace Clipboard {
void setText(const QString& text);
QString text();
} // namespace Clipboard
