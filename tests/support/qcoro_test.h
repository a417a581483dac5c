#pragma once

#include <optional>
#include <QCoroTask>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

// Runs a task to its end from a test function by spinning the event loop, and yields its result
// (or rethrows its failure). Tests only: product code never waits like this.
template <typename T> T awaitTask(QCoro::Task<T>&& task, int timeoutMs = 10000)
{
    QEventLoop loop;
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            result.emplace(co_await task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto t = runner();
    if (!done) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!done)
        qFatal("awaitTask: task did not finish in %d ms", timeoutMs);
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void awaitTask(QCoro::Task<>&& task, int timeoutMs = 10000)
{
    auto wrapped = [](QCoro::Task<> t) -> QCoro::Task<bool> {
        co_await t;
        co_return true;
    }(std::move(task));
    awaitTask(std::move(wrapped), timeoutMs);
}
