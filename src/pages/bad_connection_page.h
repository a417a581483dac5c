#pragma once

#include <functional>
#include <QCoroFwd>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

// Views' headers name tasks through QCoroFwd only: moc parses them without coroutine support.

// An asynchronous operation handed from one view to another (the bad-connection page's retry).
class AsyncOperation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the controller that owns the operation.")

public:
    using Function = std::function<QCoro::Task<void>()>;

    explicit AsyncOperation(Function function, QObject* parent = nullptr);
    ~AsyncOperation() override;

    QCoro::Task<void> run() const;

private:
    Function m_function;
};

// The page shown when the start-up checks find no usable connection. One button: retry.
class BadConnectionPageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AsyncOperation* operation READ operation WRITE setOperation NOTIFY operationChanged)
    Q_PROPERTY(bool retrying READ retrying NOTIFY retryingChanged)

public:
    explicit BadConnectionPageController(QObject* parent = nullptr);

    AsyncOperation* operation() const { return m_operation; }
    void setOperation(AsyncOperation* operation);
    bool retrying() const { return m_retrying; }

    // Busy while the operation runs, also when it fails; a second press meanwhile does nothing.
    Q_INVOKABLE void retry();
    QCoro::Task<void> runRetry();

Q_SIGNALS:
    void operationChanged();
    void retryingChanged();

private:
    void setRetrying(bool retrying);

    QPointer<AsyncOperation> m_operation;
    bool m_retrying = false;
};
