#pragma once

#include <functional>
#include <QObject>
#include <QPointer>
#include <utility>

// Runs `onExit` once, when the scope ends in any way (an exception included) or at end(), whichever
// comes first, and only while `owner` still exists: a coroutine's frame may outlive the object it
// worked for. Holds a flag of its owner set for the length of a step ("busy", "in flight").
class ScopeExit {
public:
    ScopeExit(QObject* owner, std::function<void()> onExit)
        : m_owner(owner)
        , m_onExit(std::move(onExit))
    {}
    ~ScopeExit() { end(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

    void end()
    {
        std::function<void()> onExit = std::exchange(m_onExit, nullptr);
        if (onExit && m_owner)
            onExit();
    }

private:
    QPointer<QObject> m_owner;
    std::function<void()> m_onExit;
};
