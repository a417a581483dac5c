#pragma once

#include "platform/native_channel.h"

#include <memory>

// The channel of the native push provider, installed once by the start sequence. It is independent of
// the native core's channel: the push provider may be absent while the core runs, and the other way
// round.
namespace PushChannel {
// The process-wide channel; null when this platform has no native push provider.
std::shared_ptr<NativeChannel> shared();
void setShared(std::shared_ptr<NativeChannel> channel);

// The shared channel, or, when there is none, a channel whose every call fails as a channel without a
// native handler does (MissingImplementation), so callers need no special case.
std::shared_ptr<NativeChannel> sharedOrMissing();
} // namespace PushChannel
