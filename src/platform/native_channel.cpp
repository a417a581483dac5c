/*
 * Builds the readable text of a native channel error from its kind, code and message and hands it
 * to the base error. It also keeps the three parts as fields for callers that branch on them.
 */
#include "platform/native_channel.h"

namespace {
QString describe(NativeChannelError::Kind kind, const QString& code, const QString& message)
{
    switch (kind) {
    case NativeChannelError::Kind::MissingImplementation:
        return QStringLiteral("MissingPluginException: no native implementation");
    case NativeChannelError::Kind::Platform:
        // A Platform error with an empty message reads "PlatformException(code)"; otherwise it
        // reads "PlatformException(code, message)".
        return message.isEmpty() ? QStringLiteral("PlatformException(%1)").arg(code)
                                 : QStringLiteral("PlatformException(%1, %2)").arg(code, message);
    case NativeChannelError::Kind::Timeout:
        return QStringLiteral("TimeoutException: no answer from the native core");
    case NativeChannelError::Kind::Disconnected:
        return QStringLiteral("ChannelClosed: the native core dropped the connection");
    }
    return {};
}
} // namespace

NativeChannelError::NativeChannelError(Kind errorKind, const QString& errorCode, const QString& text)
    : ZembrioError(describe(errorKind, errorCode, text))
    , kind(errorKind)
    , code(errorCode)
    , message(text)
{}
