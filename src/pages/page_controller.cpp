/*
 * Implements the page-stack link shared by page controllers and the busy and error state of form
 * pages. Stack queries go through the Navigator by the entry id the view set; a form's error is
 * kept either as a catalogue id, translated on read, or as raw text.
 */
#include "pages/page_controller.h"

#include "navigation/navigator.h"
#include "services/auth_service.h"

void PageController::setEntryId(int id)
{
    // Setting the same id again neither signals nor calls entryIdSet, so a subclass hook runs only
    // on a real change.
    if (m_entryId == id)
        return;
    m_entryId = id;
    Q_EMIT entryIdChanged();
    entryIdSet();
}

bool PageController::isShown() const
{
    return Navigator::instance()->contains(m_entryId);
}

bool PageController::isTop() const
{
    return Navigator::instance()->isTop(m_entryId);
}

void PageController::closePage()
{
    Navigator::instance()->close(m_entryId);
}

QString FormPageController::errorText() const
{
    // A non-empty key wins over the raw text; with both empty the result is empty.
    return m_errorKey.isEmpty() ? m_errorText : qtTrId(m_errorKey.toUtf8().constData());
}

void FormPageController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

QString FormPageController::failureKey(const std::exception& error, const char* otherId,
                                       ErrorTexts::Overrides overrides)
{
    // Only authentication refusals map their message to a catalogue id; every other exception type
    // gets otherId.
    if (const auto* refusal = dynamic_cast<const AuthException*>(&error))
        return ErrorTexts::idFor(refusal->message, overrides);
    return QString::fromLatin1(otherId);
}

void FormPageController::setError(const QString& key, const QString& text)
{
    if (m_errorKey == key && m_errorText == text)
        return;
    m_errorKey = key;
    m_errorText = text;
    Q_EMIT errorChanged();
}
