// dictionary: json
// What the account screens read: the linked-devices reply and each device's user-agent text, the
// two-factor enrolment reply with the QR code drawn from its otpauth address, and the support reply.
#include "reply_fixture.h"
#include "services/device_service.h"
#include "services/parsed_device.h"
#include "services/security_service.h"
#include "services/support_service.h"
#include "widgets/qr_code.h"

FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    Fuzz::ReplyFixture f;
    try {
        switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: {
            f.replyFrom(in);
            DeviceService service(HTTPClient(f.core, 0));
            const DevicesInfo info = awaitTask(service.fetchDevices());
            for (const DeviceInfo& device : info.devices) {
                const ParsedDevice parsed = ParsedDevice::parse(device.userAgent);
                FUZZ_CHECK(!parsed.displayLabel().isEmpty());
            }
            break;
        }
        case 1: {
            const ParsedDevice device = ParsedDevice::parse(Fuzz::text(data, size));
            FUZZ_CHECK(!device.displayLabel().isEmpty());
            FUZZ_CHECK(device.isKnown() || device.displayOsLine().isEmpty());
            break;
        }
        case 2: {
            f.replyFrom(in);
            SecurityService service(HTTPClient(f.core, 0));
            const TwoFactorEnrollment enrollment = awaitTask(service.twoFactorEnrollStart());
            // A code too long for a QR symbol is a null image, never a crash.
            const QImage code = QrCode::render(enrollment.otpauthUri, 1);
            if (!code.isNull())
                FUZZ_CHECK(code.width() == code.height());
            break;
        }
        default: {
            f.replyFrom(in);
            SupportService service(HTTPClient(f.core, 0));
            awaitTask(service.submitRequest(QStringLiteral("other@example.com"), QStringLiteral("It broke.")));
            break;
        }
        }
    } catch (const ZembrioError&) {
        // A refusal or a reply of the wrong shape: what the screens show as a message.
    }
    return 0;
}
