#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QQuickItem;
class QQuickWindow;

// Reads and works the item tree of the main window the way a user meets it: by the page stack's
// entries, top-most first, then the rest of the window (notices, pop-ups).
namespace UiProbe {

// One place to look: a page-stack entry's view, or the rest of the window.
struct Scope {
    QString type; // the entry's type name; empty for the rest of the window
    QQuickItem* root = nullptr;
};

// The entries' views from the top-most down, then the rest of the window.
QList<Scope> scopesTopFirst(QQuickWindow* window);

// The item named `name`: in the top-most scope that has one; a shown match before a hidden one.
// "outer/inner" names an item inside another.
QQuickItem* findByName(QQuickWindow* window, const QString& name);

// Visible, not fully transparent, attached to a window (ancestors included).
bool isVisible(const QQuickItem* item);
// Visible and at least partly inside the window and every clipping ancestor.
bool isShown(const QQuickItem* item);

// The text a user sees on the item (masked fields show their mask); null when it has no text.
QString displayedText(const QQuickItem* item);
bool hasText(const QQuickItem* item);

// Every shown text under `root`, in reading order (right to left under a right-to-left layout).
QStringList textsInReadingOrder(QQuickItem* root, bool rightToLeft);

// The clickable items shown whose text equals `text`, else those containing it (outermost items
// only: a button and the label inside it count once), from the first scope that has any.
struct TextMatch {
    QList<QQuickItem*> exact;
    QList<QQuickItem*> containing;
};
TextMatch findByText(QQuickWindow* window, const QString& text);

// A text field to type into: the item itself, or the one text field inside it.
QQuickItem* textInputOf(QQuickItem* item);

// Scrolls every flickable ancestor so the item's centre is inside it.
void scrollIntoView(QQuickItem* item);

// A press and a release at the item's centre, delivered through the window. Empty text on success.
QString click(QQuickItem* item);
// Replaces the field's text as typing would: select all, then commit the new text (or erase).
QString typeInto(QQuickItem* field, const QString& text);
// A key press and release (e.g. "Return", "Escape", "Ctrl+A") at the item, which takes the focus
// first; without an item, at whatever has the focus in `window`.
QString pressKey(QQuickWindow* window, QQuickItem* item, const QString& key);

} // namespace UiProbe
