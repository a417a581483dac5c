/*
 * Keeps published texts in one process-wide, mutex-guarded table keyed by random handle, and turns
 * them into QR images on request. publish and withdraw add and remove entries; the image provider
 * looks its id up in the same table, encodes the text at medium error correction and paints
 * whole-pixel modules.
 */
#include "widgets/qr_code.h"

#include <qrencode.h>

#include <QPainter>
#include <QRandomGenerator>

namespace {
struct Published {
    QMutex mutex; // image providers may be asked from the scene graph's loader thread
    QHash<QString, QString> texts;
};

Published& published()
{
    static Published p;
    return p;
}

QString sourcePrefix()
{
    return QStringLiteral("image://%1/").arg(QLatin1String(QrCode::providerId));
}
} // namespace

QImage QrCode::render(const QString& text, int moduleSize)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.isEmpty() || moduleSize < 1)
        return {};
    QRcode* code = QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M);
    if (!code)
        return {};
    const int modules = code->width;
    const int side = (modules + 2 * quietZoneModules) * moduleSize;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The lowest bit of each libqrencode data byte marks a dark module; modules are offset by the
    // quiet zone, which stays white from the fill.
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x)
            if (code->data[y * modules + x] & 1)
                painter.fillRect((x + quietZoneModules) * moduleSize, (y + quietZoneModules) * moduleSize,
                                 moduleSize, moduleSize, Qt::black);
    painter.end();
    QRcode_free(code);
    return image;
}

QString QrCode::publish(const QString& text)
{
    QString handle;
    // Four 32-bit random values, each as eight zero-padded hex digits, make a 32-character handle.
    for (int i = 0; i < 4; ++i)
        handle += QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, QLatin1Char('0'));
    Published& p = published();
    QMutexLocker lock(&p.mutex);
    p.texts.insert(handle, text);
    return sourcePrefix() + handle;
}

void QrCode::withdraw(const QString& source)
{
    // A source that does not carry this provider's prefix is ignored.
    if (!source.startsWith(sourcePrefix()))
        return;
    Published& p = published();
    QMutexLocker lock(&p.mutex);
    p.texts.remove(source.mid(sourcePrefix().size()));
}

QrCodeImageProvider::QrCodeImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{}

QImage QrCodeImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    QString text;
    {
        Published& p = published();
        QMutexLocker lock(&p.mutex);
        text = p.texts.value(id);
    }
    // Whole pixels per module keep the edges sharp; as many as fit the size asked for.
    QImage probe = QrCode::render(text, 1);
    QImage image;
    if (!probe.isNull()) {
        const int wanted = qMax(requestedSize.width(), requestedSize.height());
        // The probe's width includes the quiet zone: a 21-module code gives 29 px, so a request of
        // 200 px gets 200 / 29 = 6 px per module and a 174 px image; no requested size also gives
        // 6.
        const int moduleSize = wanted > 0 ? qMax(1, wanted / probe.width()) : 6;
        image = moduleSize == 1 ? probe : QrCode::render(text, moduleSize);
    } else {
        // An unknown or withdrawn handle looks up an empty text, which render refuses, so a single
        // white pixel is served.
        image = QImage(1, 1, QImage::Format_RGB32);
        image.fill(Qt::white);
    }
    if (size)
        *size = image.size();
    return image;
}
