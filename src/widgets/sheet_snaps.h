#pragma once

#include <QList>
#include <QObject>
#include <QQmlEngine>

// The sizes the home screen's bottom sheet rests at, as fractions of the height it may take: collapsed
// (the handle alone, at least 42 px), a small step when the collapsed size is very small, open, and
// the largest a drag may reach. A released drag settles at the nearest.
class SheetSnaps : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double availableHeight READ availableHeight WRITE setAvailableHeight NOTIFY sizesChanged)
    Q_PROPERTY(double collapsedSize READ collapsedSize NOTIFY sizesChanged)
    Q_PROPERTY(double openSize READ openSize CONSTANT)
    Q_PROPERTY(double maxSize READ maxSize CONSTANT)
    // Changes only when the values do, so a relayout does not disturb the sheet.
    Q_PROPERTY(QList<double> sizes READ sizes NOTIFY sizesChanged)

public:
    static constexpr double kOpenSize = 0.46;
    static constexpr double kMaxSize = 0.88;
    static constexpr double kSmallStep = 0.15;
    static constexpr double kMinCollapsed = 0.08;
    static constexpr double kHandlePx = 42;

    explicit SheetSnaps(QObject* parent = nullptr);

    double availableHeight() const { return m_availableHeight; }
    void setAvailableHeight(double height);
    double collapsedSize() const { return m_sizes.value(0, kMinCollapsed); }
    double openSize() const { return kOpenSize; }
    double maxSize() const { return kMaxSize; }
    QList<double> sizes() const { return m_sizes; }

    static QList<double> sizesFor(double availableHeight);
    // The resting size nearest to `fraction` (the largest size included).
    Q_INVOKABLE double nearest(double fraction) const;
    // `fraction` kept between collapsed and the largest size, as a drag is.
    Q_INVOKABLE double bounded(double fraction) const;

Q_SIGNALS:
    void sizesChanged();

private:
    double m_availableHeight = 0;
    QList<double> m_sizes;
};
