#pragma once

#include "base/errors.h"

// The AI server cannot be used (yet): `status` is the status text of the reply ("provisioning",
// "missing", "error", ...) or "unauthorized". Text form: "AiStatusException: {status}".
class AiStatusException : public ZembrioError {
public:
    explicit AiStatusException(const QString& serverStatus)
        : ZembrioError(QStringLiteral("AiStatusException: ") + serverStatus)
        , status(serverStatus)
    {}
    QString status;
};
