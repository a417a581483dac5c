/*
 * Finds, reads and works the items of a Qt Quick window the way a user meets them. scopesTopFirst
 * pairs each Navigator entry with the delegate whose entryId matches, top-most first and the
 * content item last. The name and text lookups search those scopes in turn, and walk skips entry
 * delegates below a scope's root, so each page is searched only in its own scope. The actions
 * check that the item is visible and enabled, scroll its flickable ancestors, then send synthetic
 * events stamped from one shared clock, returning an empty string on success or a message saying
 * why they could not act.
 */
#include "inspector/ui_probe.h"

#include "navigation/navigator.h"

#include <algorithm>
#include <functional>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace UiProbe {
namespace {
const QString entryName = QStringLiteral("navEntry"); // the page stack's delegate (PageStack.qml)

// Pre-order walk of the visual tree below `root`; other entries' subtrees are left out, so the rest
// of the window does not repeat the pages. `visit` returns false to skip an item's children.
void walk(QQuickItem* root, const std::function<bool(QQuickItem*)>& visit)
{
    const auto children = root->childItems();
    for (QQuickItem* child : children) {
        // Only children are tested, so a scope whose root is itself an entry delegate still has
        // its content walked; entries nested further down are left to their own scopes.
        if (child->objectName() == entryName)
            continue;
        if (visit(child))
            walk(child, visit);
    }
}

// Maps each entry delegate's entryId property to the delegate without descending into it, so
// entries nested inside an entry are not collected. A repeated id keeps the delegate found last,
// and a delegate lacking the property is filed under 0.
void collectEntries(QQuickItem* item, QHash<int, QQuickItem*>& out)
{
    const auto children = item->childItems();
    for (QQuickItem* child : children) {
        if (child->objectName() == entryName) {
            out.insert(child->property("entryId").toInt(), child);
            continue;
        }
        collectEntries(child, out);
    }
}

// The item's own bounds in window scene coordinates, the one frame used for the window, clipping
// and reading-order comparisons.
QRectF sceneRect(const QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Checks the C++ class by name through inherits, so types derived from these count too.
bool isTextField(const QQuickItem* item)
{
    return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

bool isButtonLike(const QQuickItem* item)
{
    // Used by findByText to move buttons to the front of the exact matches.
    return item->inherits("QQuickAbstractButton");
}

qint64 eventTimestamp()
{
    // Milliseconds since the first synthetic event, from one static clock shared by every event,
    // so later events never get earlier stamps; the first event gets 0.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

QString textForKey(QKeyCombination combo)
{
    switch (combo.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    case Qt::Key_Backspace:
        return QStringLiteral("\b");
    case Qt::Key_Escape:
        return QStringLiteral("\x1b");
    case Qt::Key_Delete:
        return QStringLiteral("\x7f");
    case Qt::Key_Space:
        return QStringLiteral(" ");
    default:
        break;
    }
    const int key = int(combo.key());
    // Printable ASCII keys with no modifier but Shift carry their character. Letter keys arrive as
    // their upper-case code, so the character is lowered unless Shift is held: "A" gives "a",
    // "Shift+A" gives "A", "Shift+1" stays "1", and "Ctrl+A" carries no text.
    if ((combo.keyboardModifiers() & ~Qt::ShiftModifier) == Qt::NoModifier && key >= 0x20 && key < 0x7f) {
        const QChar c(key);
        return combo.keyboardModifiers() & Qt::ShiftModifier ? QString(c) : QString(c.toLower());
    }
    return {};
}

void sendKey(QQuickItem* item, QQuickWindow* window, Qt::Key key, Qt::KeyboardModifiers modifiers,
             const QString& text)
{
    // Through the window when the item has the focus, so Keys handlers of its ancestors see the key too.
    QObject* target = item && !item->hasActiveFocus() ? static_cast<QObject*>(item) : window;
    // Press then release, each sent synchronously with its own timestamp; with a null item the
    // window receives both.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    press.setTimestamp(eventTimestamp());
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    release.setTimestamp(eventTimestamp());
    QCoreApplication::sendEvent(target, &release);
}

QString whyNotUsable(const QQuickItem* item)
{
    // Empty when the item can be acted on; isVisible also fails for a fully transparent ancestor.
    // The message names the item by objectName, which may be empty.
    if (!isVisible(item))
        return QStringLiteral("%1 is not visible").arg(item->objectName());
    if (!item->isEnabled())
        return QStringLiteral("%1 is disabled").arg(item->objectName());
    return {};
}
} // namespace

QList<Scope> scopesTopFirst(QQuickWindow* window)
{
    QList<Scope> scopes;
    // A null window, or one without a content item, yields an empty list.
    if (!window || !window->contentItem())
        return scopes;
    QHash<int, QQuickItem*> views;
    collectEntries(window->contentItem(), views);
    const auto entries = Navigator::instance()->entries();
    // Navigator's last entry is taken as the top-most, so the list runs down from it; an entry
    // whose delegate is not in the tree is left out. With entries [A, B] both present, the result
    // is B, A, then the content item with an empty type.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (QQuickItem* view = views.value(it->id))
            scopes.append({it->type, view});
    scopes.append({QString(), window->contentItem()});
    return scopes;
}

// The item named `name` below `root`: a shown one before a hidden one.
static QQuickItem* findBelow(QQuickItem* root, const QString& name)
{
    // Only items below root are compared, in pre-order; first keeps the earliest match in case
    // none is visible.
    QQuickItem* first = nullptr;
    QQuickItem* firstVisible = nullptr;
    walk(root, [&](QQuickItem* item) {
        if (item->objectName() == name) {
            if (!first)
                first = item;
            if (!firstVisible && isVisible(item))
                firstVisible = item;
        }
        // Once a visible match is found no further subtree is entered; siblings still visited can
        // no longer change the result.
        return firstVisible == nullptr;
    });
    return firstVisible ? firstVisible : first;
}

QQuickItem* findByName(QQuickWindow* window, const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    // "outer/inner": an item named inner inside the item named outer (one of many alike, a card's
    // button say).
    if (const qsizetype slash = name.indexOf(QLatin1Char('/')); slash > 0) {
        // Only the first slash splits: for "a/b/c" the outer name is "a" and "b/c" is then matched
        // as one literal objectName. A leading slash skips this branch and the whole string is
        // looked up as a name.
        QQuickItem* outer = findByName(window, name.left(slash));
        return outer ? findBelow(outer, name.mid(slash + 1)) : nullptr;
    }
    // The first scope with any match wins, even a hidden one, so a hidden item in the top-most
    // entry beats a shown one lower down.
    for (const Scope& scope : scopesTopFirst(window)) {
        // A shown match before a hidden one, the scope's own item first.
        const bool rootNamed = scope.root->objectName() == name;
        if (rootNamed && isVisible(scope.root))
            return scope.root;
        QQuickItem* found = findBelow(scope.root, name);
        // When the root carries the name but is hidden, a shown descendant of the same name is
        // preferred; if that descendant is hidden too, the root is returned instead.
        if (found && (!rootNamed || isVisible(found)))
            return found;
        if (rootNamed)
            return scope.root;
    }
    return nullptr;
}

bool isVisible(const QQuickItem* item)
{
    // isVisible() already accounts for hidden ancestors, but opacity is checked item by item, so
    // the chain is walked and any ancestor at zero hides the item.
    if (!item || !item->window() || !item->isVisible())
        return false;
    for (const QQuickItem* i = item; i; i = i->parentItem())
        if (i->opacity() <= 0)
            return false;
    return true;
}

bool isShown(const QQuickItem* item)
{
    // A zero-sized item is never shown; otherwise its scene rect must overlap the window and every
    // clipping ancestor, partial overlap being enough.
    if (!isVisible(item) || item->width() <= 0 || item->height() <= 0)
        return false;
    const QRectF rect = sceneRect(item);
    const QQuickWindow* window = item->window();
    if (!rect.intersects(QRectF(0, 0, window->width(), window->height())))
        return false;
    for (const QQuickItem* a = item->parentItem(); a; a = a->parentItem())
        if (a->clip() && !rect.intersects(sceneRect(a)))
            return false;
    return true;
}

bool hasText(const QQuickItem* item)
{
    const QMetaObject* meta = item->metaObject();
    const int index = meta->indexOfProperty("text");
    // True only for a property named text declared as QString; items whose text has another type
    // read as having none.
    return index >= 0 && meta->property(index).metaType().id() == QMetaType::QString;
}

QString displayedText(const QQuickItem* item)
{
    if (!item || !hasText(item))
        return {};
    // Masked fields show their mask, never what was typed.
    const QVariant echo = item->property("echoMode");
    if (echo.isValid() && echo.toInt() != 0)
        return item->property("displayText").toString();
    const QString text = item->property("text").toString();
    const QVariant format = item->property("textFormat");
    if (format.isValid()) {
        const int f =
            format.toInt(); // Text.PlainText 0, RichText 1, AutoText 2, MarkdownText 3, StyledText 4
        // RichText and StyledText always, and AutoText only when it looks like markup, are reduced
        // to plain text, so "<b>Save</b>" reads "Save"; Markdown is returned as written.
        if (f == 1 || f == 4 || (f == 2 && Qt::mightBeRichText(text)))
            return QTextDocumentFragment::fromHtml(text).toPlainText();
    }
    return text;
}

QStringList textsInReadingOrder(QQuickItem* root, bool rightToLeft)
{
    struct Found {
        QString text;
        QRectF rect;
    };
    QList<Found> found;
    // Texts of the items above this one: a button's label repeats the button's text.
    QStringList ancestors;
    // Unlike walk this visits root itself, and it skips entry delegates below it. An empty text is
    // pushed too, so every append is paired with the removeLast below. A button "OK" whose label
    // also reads "OK" yields one "OK"; only exact equality with a text on the current ancestor
    // chain is dropped.
    std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
        QString text;
        if (hasText(item) && isShown(item))
            text = displayedText(item).trimmed();
        const bool own = !text.isEmpty() && !ancestors.contains(text);
        if (own)
            found.append({text, sceneRect(item)});
        ancestors.append(text);
        const auto children = item->childItems();
        for (QQuickItem* child : children)
            if (child->objectName() != entryName)
                visit(child);
        ancestors.removeLast();
    };
    visit(root);

    // Lines first (top to bottom), then along each line in the reading direction.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.rect.center().y() < b.rect.center().y();
    });
    QList<QList<Found>> lines;
    // A text joins the current line when its centre lies within the vertical span of that line's
    // first, highest item: with the first rect spanning 10 to 30, a centre at 25 joins it and one
    // at 31 starts a new line.
    for (const Found& f : found) {
        if (!lines.isEmpty()) {
            const QRectF& first = lines.last().first().rect;
            if (f.rect.center().y() >= first.top() && f.rect.center().y() <= first.bottom()) {
                lines.last().append(f);
                continue;
            }
        }
        lines.append({f});
    }
    QStringList texts;
    for (auto& line : lines) {
        // Left edges ascending, or right edges descending for right to left; the stable sorts keep
        // tree order among ties.
        std::stable_sort(line.begin(), line.end(), [rightToLeft](const Found& a, const Found& b) {
            return rightToLeft ? a.rect.right() > b.rect.right() : a.rect.left() < b.rect.left();
        });
        for (const Found& f : line)
            texts << f.text;
    }
    return texts;
}

TextMatch findByText(QQuickWindow* window, const QString& text)
{
    TextMatch match;
    if (text.isEmpty())
        return match;
    // Moving the last scope to index 1 turns [B, A, rest] into [B, rest, A].
    QList<Scope> scopes = scopesTopFirst(window);
    // The rest of the window (notices, pop-ups) sits above every entry but the top-most one's
    // own controls come first.
    if (scopes.size() > 1)
        scopes.move(scopes.size() - 1, 1);
    // The first scope with any match ends the search, so a containing match in the top-most entry
    // beats an exact one further down.
    for (const Scope& scope : scopes) {
        auto visit = [&](QQuickItem* item) {
            if (!hasText(item) || !isShown(item))
                return true;
            const QString shown = displayedText(item).trimmed();
            // The exact test trims both sides; the containing test uses the query untrimmed and is
            // case-sensitive.
            if (shown == text.trimmed()) {
                match.exact.append(item);
                return false; // the label inside a matching button is the same control
            }
            if (shown.contains(text)) {
                match.containing.append(item);
                return false;
            }
            return true;
        };
        // The scope's root is tested first, since walk only visits its descendants.
        if (visit(scope.root))
            walk(scope.root, visit);
        if (!match.exact.isEmpty() || !match.containing.isEmpty())
            break;
    }
    // Button-like items move to the front of the exact matches, each group keeping its order; the
    // containing list stays in tree order.
    std::stable_partition(match.exact.begin(), match.exact.end(), isButtonLike);
    return match;
}

QQuickItem* textInputOf(QQuickItem* item)
{
    // A null item comes back null.
    if (!item || isTextField(item))
        return item;
    QList<QQuickItem*> fields;
    walk(item, [&](QQuickItem* child) {
        if (isTextField(child))
            fields.append(child);
        return true;
    });
    // Exactly one text field below the item, entry delegates excluded; none or several gives null.
    return fields.size() == 1 ? fields.first() : nullptr;
}

void scrollIntoView(QQuickItem* item)
{
    // Innermost flickable first; the centre is mapped afresh into each ancestor, after inner ones
    // have already moved.
    for (QQuickItem* a = item->parentItem(); a; a = a->parentItem()) {
        if (!a->inherits("QQuickFlickable"))
            continue;
        const QPointF centre = item->mapToItem(a, QPointF(item->width() / 2, item->height() / 2));
        const auto adjust = [a](const char* contentPos, const char* origin, const char* contentSize,
                                qreal viewSize, qreal at) {
            // A centre already inside the view on this axis leaves it alone; otherwise the content
            // moves to put the centre mid-view, clamped to the scroll range. Example: view height
            // 400, contentY 0, originY 0, contentHeight 1000, centre at 900 gives wanted 700, high
            // 600, so contentY becomes 600.
            if (at >= 0 && at <= viewSize)
                return;
            const qreal low = a->property(origin).toReal();
            const qreal high = low + std::max<qreal>(0, a->property(contentSize).toReal() - viewSize);
            const qreal wanted = a->property(contentPos).toReal() + at - viewSize / 2;
            a->setProperty(contentPos, std::clamp(wanted, low, high));
        };
        adjust("contentY", "originY", "contentHeight", a->height(), centre.y());
        adjust("contentX", "originX", "contentWidth", a->width(), centre.x());
    }
}

QString click(QQuickItem* item)
{
    if (const QString problem = whyNotUsable(item); !problem.isEmpty())
        return problem;
    // Scrolling comes before the window check, so an item below the fold can still be clicked.
    scrollIntoView(item);
    QQuickWindow* window = item->window();
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    if (!QRectF(0, 0, window->width(), window->height()).contains(centre))
        return QStringLiteral("%1 lies outside the window").arg(item->objectName());
    const QPointF global = window->mapToGlobal(centre);
    // The events go to the window, so whichever item lies on top at the centre receives them, as
    // for a real click; the release reports no buttons still held.
    QMouseEvent press(QEvent::MouseButtonPress, centre, centre, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    press.setTimestamp(eventTimestamp());
    QCoreApplication::sendEvent(window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, centre, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    release.setTimestamp(eventTimestamp());
    QCoreApplication::sendEvent(window, &release);
    return {};
}

QString typeInto(QQuickItem* field, const QString& text)
{
    if (const QString problem = whyNotUsable(field); !problem.isEmpty())
        return problem;
    if (field->property("readOnly").toBool())
        return QStringLiteral("%1 is read-only").arg(field->objectName());
    scrollIntoView(field);
    field->forceActiveFocus(Qt::MouseFocusReason);
    // The selection makes the commit replace the old text rather than insert at the cursor.
    QMetaObject::invokeMethod(field, "selectAll");
    // Empty text erases with one Backspace over the selection, sent only when there is text to
    // erase.
    if (text.isEmpty()) {
        if (!field->property("text").toString().isEmpty())
            sendKey(field, field->window(), Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
        return {};
    }
    // What an input method does with a finished word: it replaces the selection and counts as an edit.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(field, &commit);
    return {};
}

QString pressKey(QQuickWindow* window, QQuickItem* item, const QString& key)
{
    // "Ctrl+A" parses to one combination; an empty or unparsable string, or a list such as
    // "Ctrl+A, B", is refused.
    const QKeySequence sequence = QKeySequence::fromString(key, QKeySequence::PortableText);
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown)
        return QStringLiteral("unknown key: %1").arg(key);
    const QKeyCombination combo = sequence[0];
    // An item overrides the given window with its own and takes the focus before the key is sent.
    if (item) {
        window = item->window();
        if (const QString problem = whyNotUsable(item); !problem.isEmpty())
            return problem;
        item->forceActiveFocus(Qt::OtherFocusReason);
    }
    // Without an item and without a window there is nowhere to send the key.
    if (!window)
        return QStringLiteral("no window");
    sendKey(item, window, combo.key(), combo.keyboardModifiers(), textForKey(combo));
    return {};
}

} // namespace UiProbe
