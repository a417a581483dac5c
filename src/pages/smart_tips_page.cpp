/*
 * Opens the chat with a chosen prompt or closes the page, each only while this page is on top, so
 * a tap on a covered page does nothing.
 */
#include "pages/smart_tips_page.h"

#include "navigation/navigator.h"
#include "navigation/routes.h"

#include <QVariantMap>

SmartTipsPageController::SmartTipsPageController(QObject* parent)
    : PageController(parent)
{}

void SmartTipsPageController::usePrompt(const QString& prompt)
{
    if (isTop())
        Navigator::instance()->push(Route::ChatPage, {{QStringLiteral("initialText"), prompt}});
}

void SmartTipsPageController::close()
{
    if (isTop())
        closePage();
}
