#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QQuickImageProvider>
#include <QString>

// QR codes for the views, drawn with libqrencode: dark modules on white with a quiet zone of four
// modules, as readers expect.
//
// A text to draw is published under a random handle and the view asks for "image://qrcode/HANDLE", so
// the text itself (an enrolment address holding a secret) never appears in a URL, a log line or an
// image cache. It lives in memory only until withdrawn.
namespace QrCode {
inline constexpr auto providerId = "qrcode";
inline constexpr int quietZoneModules = 4;

// The code as an image, `moduleSize` pixels per module; a null image when the text cannot be encoded.
QImage render(const QString& text, int moduleSize);

// Publishes `text` and returns its image source ("image://qrcode/HANDLE").
QString publish(const QString& text);
// Forgets a published text; its source then yields an empty image.
void withdraw(const QString& source);
} // namespace QrCode

// Serves published texts as QR images. Rendered on demand, never kept.
class QrCodeImageProvider : public QQuickImageProvider {
public:
    QrCodeImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};
