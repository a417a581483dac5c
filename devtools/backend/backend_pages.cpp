/*
 * Renders the fixed HTML pages through one shared shell that puts the title in both the head and a
 * heading and the body below it. Each page comes back as UTF-8 bytes ready for a reply.
 */
#include "backend_pages.h"

namespace BackendPages {

// The title is escaped here, but the body goes in as given, so every caller must escape any text
// it puts into bodyHtml. The two-argument arg() substitutes in one pass, so a "%2" inside the
// title is never replaced by the body.
static QByteArray page(const QString& title, const QString& bodyHtml)
{
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>%1</title></head>"
               "<body><h1>%1</h1>\n%2\n</body></html>\n")
        .arg(title.toHtmlEscaped(), bodyHtml)
        .toUtf8();
}

QByteArray home()
{
    return page(QStringLiteral("Zembrio"),
                QStringLiteral("<p>Zembrio development backend.</p>"
                               "<p><a href=\"/terms.html\">Terms of Use</a> &middot; "
                               "<a href=\"/privacy.html\">Privacy Policy</a></p>"));
}

QByteArray terms()
{
    return page(
        QStringLiteral("Zembrio Terms of Use"),
        QStringLiteral("<p>These are the terms of use of the Zembrio development service. The service is "
                       "provided for testing only, without any warranty.</p>"));
}

QByteArray privacy()
{
    return page(
        QStringLiteral("Zembrio Privacy Policy"),
        QStringLiteral("<p>The Zembrio development service keeps only the data needed to run the "
                       "service on this machine: accounts, devices and settings. Nothing leaves it.</p>"));
}

QByteArray search(const QString& query)
{
    return page(
        QStringLiteral("Search"),
        QStringLiteral("<p>Results for <q id=\"query\">%1</q>: none.</p>").arg(query.toHtmlEscaped()));
}

QByteArray errorPage(int status)
{
    return page(QStringLiteral("Error %1").arg(status),
                QStringLiteral("<p>The server could not answer.</p>"));
}

} // namespace BackendPages
