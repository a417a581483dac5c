/*
 * Derives the sheet's resting fractions from the available height and answers snap and clamp
 * queries against them.
 */
#include "widgets/sheet_snaps.h"

#include <algorithm>
#include <cmath>

SheetSnaps::SheetSnaps(QObject* parent)
    : QObject(parent)
    , m_sizes(sizesFor(0))
{}

QList<double> SheetSnaps::sizesFor(double availableHeight)
{
    // Example: 800 px gives 42 / 800 = 0.0525, raised to 0.08, so {0.08, 0.15, 0.46}; 200 px gives
    // 0.21 and just {0.21, 0.46}; a height below 1 divides by 1 and gives a collapsed size of 1.0.
    const double collapsed = std::clamp(kHandlePx / std::max(1.0, availableHeight), kMinCollapsed, 1.0);
    if (collapsed < kSmallStep)
        return {collapsed, kSmallStep, kOpenSize};
    return {collapsed, kOpenSize};
}

void SheetSnaps::setAvailableHeight(double height)
{
    if (qFuzzyCompare(height, m_availableHeight))
        return;
    m_availableHeight = height;
    QList<double> sizes = sizesFor(height);
    if (sizes == m_sizes)
        return;
    m_sizes = std::move(sizes);
    Q_EMIT sizesChanged();
}

double SheetSnaps::nearest(double fraction) const
{
    double best = m_sizes.value(0, kMinCollapsed);
    // Ties keep the earlier candidate, because only a strictly smaller distance replaces best.
    for (const double candidate : m_sizes + QList<double>{kMaxSize})
        if (std::abs(candidate - fraction) < std::abs(best - fraction))
            best = candidate;
    return best;
}

double SheetSnaps::bounded(double fraction) const
{
    // The lower bound never exceeds kMaxSize, so a collapsed size of 1.0 clamps every fraction to
    // 0.88.
    return std::clamp(fraction, std::min(collapsedSize(), kMaxSize), kMaxSize);
}
