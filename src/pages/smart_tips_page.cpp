#include "pages/smart_tips_page.h"

#include "navigation/navigator.h"

#include <QVariantMap>

SmartTipsPageController::SmartTipsPageController(QObject* parent)
    : QObject(parent)
{}

void SmartTipsPageController::setEntryId(int id)
{
    if (id == m_entryId)
        return;
    m_entryId = id;
    Q_EMIT entryIdChanged();
}

void SmartTipsPageController::usePrompt(const QString& prompt)
{
    if (Navigator::instance()->isTop(m_entryId))
        Navigator::instance()->push(QStringLiteral("ChatPage"), {{QStringLiteral("initialText"), prompt}});
}

void SmartTipsPageController::close()
{
    if (Navigator::instance()->isTop(m_entryId))
        Navigator::instance()->close(m_entryId);
}
