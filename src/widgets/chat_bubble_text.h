#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickTextDocument>
#include <QStringList>

// Fills a chat bubble's text field from its pieces (the messages joined into the bubble, each in a
// paragraph of its own, as they arrived). A piece already shown is never rendered again: a new piece
// is added at the end. A small bubble is filled at once; what is longer goes, a chunk at a time,
// through one queue shared by all bubbles that works a few milliseconds per turn of the event loop,
// so neither a flood of replies nor a long stored one holds the window.
class ChatBubbleText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(QStringList pieces READ pieces WRITE setPieces NOTIFY piecesChanged)
    // Agent replies are Markdown; the user's own messages are shown as typed.
    Q_PROPERTY(bool markdown READ markdown WRITE setMarkdown NOTIFY markdownChanged)
    // Every piece is in the document.
    Q_PROPERTY(bool done READ done NOTIFY doneChanged)

public:
    // What a bubble renders before it is first shown; the rest is queued.
    static constexpr qsizetype immediateChars = 2048;
    // How long the shared queue works in one turn of the event loop.
    static constexpr int queueSliceMs = 6;

    explicit ChatBubbleText(QObject* parent = nullptr);
    ~ChatBubbleText() override;

    QQuickTextDocument* document() const { return m_document; }
    void setDocument(QQuickTextDocument* document);
    QStringList pieces() const { return m_pieces; }
    void setPieces(const QStringList& pieces);
    bool markdown() const { return m_markdown; }
    void setMarkdown(bool markdown);
    bool done() const { return m_done; }

    // Adds the next chunk to the document; false once nothing is left.
    bool renderStep();
    // Bubbles whose text is still being filled in.
    static int queued();

Q_SIGNALS:
    void documentChanged();
    void piecesChanged();
    void markdownChanged();
    void doneChanged();

private:
    void restart();
    void proceed();
    void setDone(bool done);

    QPointer<QQuickTextDocument> m_document;
    QStringList m_pieces;
    bool m_markdown = true;
    bool m_done = true;
    qsizetype m_nextPiece = 0;  // the first piece not yet begun
    QStringList m_chunks;       // what is left of the piece being added
    bool m_pieceWasCut = false; // it ends with a note saying so
};
