/*
 * Draws each icon with a QPainter on the shape's own square grid, centred in the item and scaled
 * uniformly to its shorter side. Every property setter goes through assign, which stores a changed
 * value, emits the one shared appearanceChanged signal and schedules a repaint. paint then takes
 * the grid from gridSize and strokes or fills the shape in grid units, so lineWidth grows and
 * shrinks with the icon.
 */
#include "widgets/line_icon.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <QPainter>
#include <QPainterPath>

LineIcon::LineIcon(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

// Equal values return early, so setting a property to the value it already has neither signals nor
// repaints.
template <typename T> void LineIcon::assign(T& member, const T& value)
{
    if (member == value)
        return;
    member = value;
    Q_EMIT appearanceChanged();
    update();
}

void LineIcon::setShape(Shape shape) { assign(m_shape, shape); }
void LineIcon::setColor(const QColor& color) { assign(m_color, color); }
void LineIcon::setFillColor(const QColor& color) { assign(m_fillColor, color); }
void LineIcon::setMarkColor(const QColor& color) { assign(m_markColor, color); }
void LineIcon::setLineWidth(qreal width) { assign(m_lineWidth, width); }
void LineIcon::setStruck(bool struck) { assign(m_struck, struck); }

qreal LineIcon::gridSize(Shape shape)
{
    switch (shape) {
    case Globe:
    case Person:
        return 20;
    case Shield:
    case Sparkle:
    case Warning:
    case Star:
    case Restart:
    case Cross:
    case None:
        return 24;
    case Eye:
        return 22;
    case Tick:
        return 100;
    }
    // Reached only for a value outside the enumerators, which falls back to the common 24-unit
    // grid.
    return 24;
}

void LineIcon::paint(QPainter* painter)
{
    const qreal grid = gridSize(m_shape);
    const qreal side = std::min(width(), height());
    // An empty or negative size draws nothing, which also keeps the scale below from being zero.
    if (side <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    // Centred, uniformly scaled.
    painter->translate((width() - side) / 2, (height() - side) / 2);
    // Example: an item of 48×32 with a 24-unit grid gives side 32, a shift of (8, 0) and a scale
    // of 32/24 ≈ 1.33, so a lineWidth of 1.5 draws about 2 px wide.
    painter->scale(side / grid, side / grid);
    const auto stroke = [&](const QColor& color) {
        // A fully transparent colour gives no pen at all, so that part is not stroked; round caps
        // and joins soften line ends and corners.
        return color.alpha() == 0 ? QPen(Qt::NoPen)
                                  : QPen(color, m_lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    };
    painter->setPen(stroke(m_color));
    painter->setBrush(Qt::NoBrush);

    switch (m_shape) {
    case Globe:
        painter->drawEllipse(QPointF(10, 10), 9, 9);
        painter->drawEllipse(QPointF(10, 10), 4, 9);
        painter->drawLine(QPointF(1, 10), QPointF(19, 10));
        break;
    case Person: {
        painter->drawEllipse(QPointF(10, 6), 4, 4);
        QPainterPath shoulders(QPointF(2, 19));
        shoulders.quadTo(QPointF(10, 6), QPointF(18, 19));
        painter->drawPath(shoulders);
        break;
    }
    case Shield: {
        QPainterPath outline(QPointF(12, 2));
        outline.lineTo(4, 5);
        outline.lineTo(4, 11);
        outline.cubicTo(4, 16, 7.5, 20.5, 12, 22);
        outline.cubicTo(16.5, 20.5, 20, 16, 20, 11);
        outline.lineTo(20, 5);
        outline.closeSubpath();
        // The outline is stroked in color and filled only when fillColor is not transparent; the
        // tick then takes markColor, whose transparent default leaves it undrawn.
        painter->setBrush(m_fillColor.alpha() == 0 ? QBrush(Qt::NoBrush) : QBrush(m_fillColor));
        painter->drawPath(outline);
        painter->setPen(stroke(m_markColor));
        const QPointF tick[] = {{8.5, 12}, {11, 14.5}, {15.5, 9.5}};
        painter->drawPolyline(tick, 3);
        break;
    }
    case Eye: {
        QPainterPath outline(QPointF(2, 11));
        outline.quadTo(QPointF(11, 1), QPointF(20, 11));
        outline.quadTo(QPointF(11, 21), QPointF(2, 11));
        painter->drawPath(outline);
        painter->drawEllipse(QPointF(11, 11), 3, 3);
        if (m_struck)
            painter->drawLine(QPointF(4, 19), QPointF(18, 3));
        break;
    }
    case Tick: {
        // Drawn on the 100-unit grid, so lineWidth here is measured in hundredths of the side.
        const QPointF tick[] = {{28, 50}, {43, 64}, {70, 35}};
        painter->drawPolyline(tick, 3);
        break;
    }
    case Sparkle: {
        QPainterPath star(QPointF(12, 2));
        star.quadTo(QPointF(13, 11), QPointF(22, 12));
        star.quadTo(QPointF(13, 13), QPointF(12, 22));
        star.quadTo(QPointF(11, 13), QPointF(2, 12));
        star.quadTo(QPointF(11, 11), QPointF(12, 2));
        // Filled in color with no outline, so lineWidth has no effect on this shape.
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_color);
        painter->drawPath(star);
        break;
    }
    case Warning: {
        const QPointF triangle[] = {{12, 3}, {22, 20}, {2, 20}};
        painter->drawPolygon(triangle, 3);
        painter->drawLine(QPointF(12, 9), QPointF(12, 13.5));
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_color);
        // The dot's radius follows the line width: 0.75 × 1.5 = 1.125 grid units at the default.
        painter->drawEllipse(QPointF(12, 16.8), m_lineWidth * 0.75, m_lineWidth * 0.75);
        break;
    }
    case Star: {
        // Ten corners, alternately on an outer and an inner circle, the first pointing up.
        QPointF corners[10];
        for (int k = 0; k < 10; ++k) {
            // Steps of 36 degrees starting at −90 degrees (straight up); even corners lie at
            // radius 10, odd ones at 4.2, around (12, 12.8), a little below the grid's centre.
            const double angle = -std::numbers::pi / 2 + k * std::numbers::pi / 5;
            const double radius = k % 2 == 0 ? 10 : 4.2;
            corners[k] = QPointF(12 + radius * std::cos(angle), 12.8 + radius * std::sin(angle));
        }
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_color);
        painter->drawPolygon(corners, 10);
        break;
    }
    // drawArc takes sixteenths of a degree: a start at 60 degrees and a span of 300 degrees
    // counterclockwise leave the gap between 0 and 60 degrees.
    case Restart: {
        // Three quarters of a circle, open at the top right, with the arrow head at its end.
        painter->drawArc(QRectF(4, 4, 16, 16), 60 * 16, 300 * 16);
        const QPointF head[] = {{20.5, 4.5}, {19.8, 9.6}, {14.8, 8.8}};
        painter->drawPolyline(head, 3);
        break;
    }
    case Cross:
        painter->drawLine(QPointF(6, 6), QPointF(18, 18));
        painter->drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case None:
        break;
    }
}
