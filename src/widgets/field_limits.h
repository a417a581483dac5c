#pragma once

#include <QObject>
#include <QQmlEngine>

// The longest text each kind of field takes: what the backend accepts for it, so that a long paste
// stops at the field (with a sentence under it) instead of coming back as a refusal.
class FieldLimits : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int email READ emailLength CONSTANT)
    Q_PROPERTY(int password READ passwordLength CONSTANT)

public:
    // The longest address a mail system delivers to; the backend refuses longer ones.
    static constexpr int email = 254;
    // The backend refuses longer passwords, at sign-in as well as when one is set.
    static constexpr int password = 1024;

    using QObject::QObject;
    int emailLength() const { return email; }
    int passwordLength() const { return password; }
};
