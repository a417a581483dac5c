/*
 * Keeps the process-wide push channel in a function-local static slot that setShared replaces and
 * shared reads. sharedOrMissing falls back to a stand-by channel whose call always throws
 * MissingImplementation.
 */
#include "platform/push_channel.h"

namespace {
std::shared_ptr<NativeChannel>& slot()
{
    static std::shared_ptr<NativeChannel> channel;
    return channel;
}

// No push provider on this platform: every method is unhandled.
class MissingPushChannel final : public NativeChannel {
public:
    QCoro::Task<QCborValue> call(const QString&, const QCborValue&) override
    {
        throw NativeChannelError(NativeChannelError::Kind::MissingImplementation);
        co_return QCborValue();
    }
};
} // namespace

namespace PushChannel {
std::shared_ptr<NativeChannel> shared()
{
    return slot();
}

void setShared(std::shared_ptr<NativeChannel> channel)
{
    slot() = std::move(channel);
}

std::shared_ptr<NativeChannel> sharedOrMissing()
{
    if (auto channel = slot())
        return channel;
    // Made on the first call that finds the slot empty, then reused by every later one.
    static const auto missing = std::make_shared<MissingPushChannel>();
    return missing;
}
} // namespace PushChannel
