#pragma once

#include <QColor>
#include <QQmlEngine>
#include <QQuickPaintedItem>

// The app's few line icons, drawn with a painter and scaled to the item. Each is designed on a square
// grid of its own; `lineWidth` is in grid units. A painter needs no extra module, where path shapes
// bring one of their own (about a megabyte) and take two frames for every change.
class LineIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Shape shape READ shape WRITE setShape NOTIFY appearanceChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY appearanceChanged)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY appearanceChanged)
    Q_PROPERTY(QColor markColor READ markColor WRITE setMarkColor NOTIFY appearanceChanged)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY appearanceChanged)
    Q_PROPERTY(bool struck READ struck WRITE setStruck NOTIFY appearanceChanged)

public:
    enum Shape {
        Globe,   // the browser: a globe with a meridian and the equator
        Person,  // the account: head and shoulders
        Shield,  // the tunnel: outlined, filled with `fillColor`, a tick in `markColor`
        Eye,     // a password's visibility; `struck` crosses it out
        Tick,    // success
        Sparkle, // something new to set up: a four-pointed star, filled
        Warning, // a triangle with an exclamation mark
        Star,    // a five-pointed star, filled
        Restart, // a circling arrow
        Cross,   // removal
        None,    // nothing drawn
    };
    Q_ENUM(Shape)

    explicit LineIcon(QQuickItem* parent = nullptr);

    Shape shape() const { return m_shape; }
    void setShape(Shape shape);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor& color);
    QColor markColor() const { return m_markColor; }
    void setMarkColor(const QColor& color);
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);
    bool struck() const { return m_struck; }
    void setStruck(bool struck);

    // The side of the square grid the shape is designed on.
    static qreal gridSize(Shape shape);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void appearanceChanged();

private:
    template <typename T> void assign(T& member, const T& value);

    Shape m_shape = Globe;
    QColor m_color = Qt::white;
    QColor m_fillColor = Qt::transparent;
    QColor m_markColor = Qt::transparent;
    qreal m_lineWidth = 1.5;
    bool m_struck = false;
};
