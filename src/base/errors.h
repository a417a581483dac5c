#pragma once

#include <exception>
#include <QByteArray>
#include <QString>

// Base of every error the client raises. `toString()` is the error's text form, as shown in
// messages and logs ("VpnCredentialException: device_limit_exceeded").
class ZembrioError : public std::exception {
public:
    explicit ZembrioError(const QString& text)
        : m_text(text)
        , m_utf8(text.toUtf8())
    {}
    const char* what() const noexcept override { return m_utf8.constData(); }
    QString toString() const { return m_text; }

private:
    QString m_text;
    QByteArray m_utf8;
};

// A failure of a platform facility (secure key store, preference store, notifications) with a text
// code and a message.
class PlatformError : public ZembrioError {
public:
    PlatformError(const QString& errorCode, const QString& text)
        : ZembrioError(QStringLiteral("PlatformError(%1): %2").arg(errorCode, text))
        , code(errorCode)
        , message(text)
    {}
    QString code;
    QString message;
};

// Text form of any exception caught as std::exception.
inline QString errorText(const std::exception& e)
{
    if (auto* z = dynamic_cast<const ZembrioError*>(&e))
        return z->toString();
    return QString::fromUtf8(e.what());
}
