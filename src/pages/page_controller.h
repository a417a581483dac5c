#pragma once

#include "l10n/error_texts.h"

#include <exception>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <type_traits>

// What every page's controller shares: the page stack entry it belongs to, set by its view. A call
// that returns after its page left the stack drops its result: check `stillShown(self)` after every
// wait ("if the screen is still shown").
class PageController : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int entryId READ entryId WRITE setEntryId NOTIFY entryIdChanged)

public:
    explicit PageController(QObject* parent = nullptr)
        : QObject(parent)
    {}

    int entryId() const { return m_entryId; }
    void setEntryId(int id);

    // The page's entry is on the stack.
    bool isShown() const;
    // The page's entry is the top of the stack: nothing was opened over it.
    bool isTop() const;
    template <typename T> static bool stillShown(const QPointer<T>& self) { return self && self->isShown(); }

Q_SIGNALS:
    void entryIdChanged();

protected:
    // The view gave the entry id (once, as the page is made).
    virtual void entryIdSet() {}
    // Closes this page and what was opened above it.
    void closePage();

    // Sets `member` and emits `changed` only when the value differs; true when it did.
    template <typename T, typename Owner>
    bool assign(T& member, const std::type_identity_t<T>& value, void (Owner::*changed)())
    {
        if (member == value)
            return false;
        member = value;
        Q_EMIT(static_cast<Owner*>(this)->*changed)();
        return true;
    }

private:
    int m_entryId = 0;
};

// A page with a form: a busy flag while a request runs, and one error message, as a catalogue id or,
// when there is none, a text as received.
class FormPageController : public PageController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString errorKey READ errorKey NOTIFY errorChanged)
    // What the error box shows, in the current language.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)

public:
    using PageController::PageController;

    bool busy() const { return m_busy; }
    QString errorKey() const { return m_errorKey; }
    QString errorText() const;

Q_SIGNALS:
    void busyChanged();
    void errorChanged();

protected:
    void setBusy(bool busy);
    void setError(const QString& key, const QString& text = {});
    // The catalogue id for a failed request: the text of the code a refusal of the authentication
    // service carries (the screen's `overrides` first), `otherId` for any other failure.
    static QString failureKey(const std::exception& error, const char* otherId = ErrorTexts::genericId,
                              ErrorTexts::Overrides overrides = {});

private:
    bool m_busy = false;
    QString m_errorKey;
    QString m_errorText;
};
