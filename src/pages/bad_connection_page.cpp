/*
 * Wraps a task factory in a QObject that one view can hand another, and runs it from the
 * bad-connection page's retry button. retrying stays true for the whole run, failure included, and
 * guards against a second start.
 */
#include "pages/bad_connection_page.h"

#include "base/async.h"

#include <QCoroTask>

AsyncOperation::AsyncOperation(Function function, QObject* parent)
    : QObject(parent)
    , m_function(std::move(function))
{}

AsyncOperation::~AsyncOperation() = default;

QCoro::Task<> AsyncOperation::run() const
{
    // Each call invokes the function anew, so every retry gets a fresh task.
    return m_function();
}

BadConnectionPageController::BadConnectionPageController(QObject* parent)
    : QObject(parent)
{}

void BadConnectionPageController::setOperation(AsyncOperation* operation)
{
    if (m_operation == operation)
        return;
    m_operation = operation;
    Q_EMIT operationChanged();
}

void BadConnectionPageController::setRetrying(bool retrying)
{
    if (m_retrying == retrying)
        return;
    m_retrying = retrying;
    Q_EMIT retryingChanged();
}

void BadConnectionPageController::retry()
{
    if (m_retrying || !m_operation)
        return;
    startDetached(runRetry(), QStringLiteral("Bad-connection retry"));
}

QCoro::Task<> BadConnectionPageController::runRetry()
{
    if (m_retrying || !m_operation)
        co_return;
    QPointer<BadConnectionPageController> self(this);
    // Keep the operation's owner from pulling it away mid-run.
    QPointer<AsyncOperation> operation = m_operation;
    setRetrying(true);
    std::exception_ptr failure;
    try {
        // The copy is awaited, so setOperation() during the run does not change which operation
        // finishes.
        co_await operation->run();
    } catch (...) {
        failure = std::current_exception();
    }
    // The page may have been destroyed while the operation ran.
    if (self)
        self->setRetrying(false);
    // The failure is rethrown only after retrying is cleared, so the button is usable again while
    // the task still ends in the exception.
    if (failure)
        std::rethrow_exception(failure);
}
