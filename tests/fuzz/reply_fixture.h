#pragma once

// A signed-in state and an in-process core whose next backend reply is the fuzzer's: the services
// under test read it exactly as they read a real one.

#include "fuzz_support.h"
#include "services/app_state.h"
#include "support/fake_clock.h"
#include "support/fake_native_channel.h"
#include "support/fake_stores.h"
#include "support/qcoro_test.h"

namespace Fuzz {

// Claims {"uuid":"6f1c…","sub":"user-1","email":"fuzz@example.com","exp":4102444800}
inline const QString signedInToken = QStringLiteral(
    "eyJhbGciOiJIUzI1NiJ9."
    "eyJ1dWlkIjoiNmYxYzJkM2U0ZjViNmM3ZDhlOWYwYTFiMmMzZDRlNWYiLCJzdWIiOiJ1c2VyLTEiLCJlbWFpbCI6ImZ1enpAZXhhbXBs"
    "ZS5jb20iLCJleHAiOjQxMDI0NDQ4MDB9.c2ln");

struct ReplyFixture {
    std::shared_ptr<FakeNativeChannel> core = std::make_shared<FakeNativeChannel>();
    FakeClock clock;
    InMemoryPreferenceStore preferences;

    ReplyFixture()
    {
        AppState::instance().reset();
        AppState::instance().authToken = signedInToken;
        AppState::instance().deviceAuth = QStringLiteral("device-secret");
    }
    // The status as the first two bytes of the input (mostly 200), the rest as the body.
    void replyFrom(FuzzedDataProvider& in)
    {
        const int status = in.ConsumeBool() ? 200 : in.ConsumeIntegralInRange(0, 65535);
        core->setResult(QStringLiteral("httpRequest"), QCborValue(envelope(status, restBytes(in))));
    }
};

} // namespace Fuzz
