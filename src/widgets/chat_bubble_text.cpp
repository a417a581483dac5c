/*
 * Fills each bubble's document from its pieces. Setters call restart, or proceed when the pieces
 * only grew. proceed renders small leading units at once and enqueues the bubble when more is
 * left. RenderQueue, a single shared object, then calls renderStep on queued bubbles during short
 * time slices. A bubble's place is the next piece index plus the chunks still left of the piece
 * begun.
 */
#include "widgets/chat_bubble_text.h"

#include "models/chat_message.h"
#include "widgets/chat_markdown.h"

#include <algorithm>
#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

namespace {
// The bubbles waiting to be filled in, served in turn.
class RenderQueue : public QObject {
public:
    static RenderQueue& instance()
    {
        static RenderQueue queue;
        return queue;
    }

    void add(ChatBubbleText* text)
    {
        // A bubble is queued once however often it is added; the zero-interval single-shot timer
        // fires once control is back in the event loop.
        if (!m_jobs.contains(text))
            m_jobs.append(text);
        if (!m_timer.isActive())
            m_timer.start();
    }
    void remove(ChatBubbleText* text) { m_jobs.removeAll(text); }
    int size() const { return int(m_jobs.size()); }

private:
    RenderQueue()
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] { run(); });
    }

    void run()
    {
        QElapsedTimer slice;
        slice.start();
        // Round robin: a bubble with more left goes to the back, so queued bubbles advance one
        // chunk each in turn. The slice is checked only between steps, so one long step can run
        // past it.
        while (!m_jobs.isEmpty() && slice.elapsed() < ChatBubbleText::queueSliceMs) {
            ChatBubbleText* job = m_jobs.takeFirst();
            if (job->renderStep())
                m_jobs.append(job);
        }
        // What is left waits for the next turn, letting other events in between.
        if (!m_jobs.isEmpty())
            m_timer.start();
    }

    QList<ChatBubbleText*> m_jobs;
    QTimer m_timer;
};

void appendCutNote(QTextDocument* document)
{
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat note;
    note.setFontItalic(true);
    note.setForeground(QColor(0x9a, 0xa4, 0xbf));
    cursor.insertBlock(QTextBlockFormat(), note);
    //% "The rest of this message was left out: it was too long."
    cursor.insertText(qtTrId("chatMessageCut"), note);
}
} // namespace

ChatBubbleText::ChatBubbleText(QObject* parent)
    : QObject(parent)
{}

ChatBubbleText::~ChatBubbleText()
{
    // The queue holds raw pointers, so a destroyed bubble must leave it before renderStep could
    // reach it.
    RenderQueue::instance().remove(this);
}

int ChatBubbleText::queued()
{
    return RenderQueue::instance().size();
}

void ChatBubbleText::setDocument(QQuickTextDocument* document)
{
    if (m_document == document)
        return;
    m_document = document;
    Q_EMIT documentChanged();
    restart();
}

void ChatBubbleText::setMarkdown(bool markdown)
{
    if (m_markdown == markdown)
        return;
    m_markdown = markdown;
    Q_EMIT markdownChanged();
    restart();
}

void ChatBubbleText::setPieces(const QStringList& pieces)
{
    if (pieces == m_pieces)
        return;
    // Pieces added at the end keep what is shown; any other change starts over.
    const bool extends =
        pieces.size() >= m_pieces.size() && std::equal(m_pieces.cbegin(), m_pieces.cend(), pieces.cbegin());
    // For example, going from [a, b] to [a, b, c] keeps a and b and only adds c, while going to
    // [a, x] clears the document.
    m_pieces = pieces;
    Q_EMIT piecesChanged();
    if (extends)
        proceed();
    else
        restart();
}

void ChatBubbleText::restart()
{
    m_nextPiece = 0;
    m_chunks.clear();
    m_pieceWasCut = false;
    if (m_document && m_document->textDocument())
        m_document->textDocument()->clear();
    proceed();
}

void ChatBubbleText::proceed()
{
    // Without a document nothing can be drawn: the bubble leaves the queue and counts as done only
    // if it has no pieces.
    if (!m_document || !m_document->textDocument()) {
        RenderQueue::instance().remove(this);
        setDone(m_pieces.isEmpty());
        return;
    }
    // What is small is there before the bubble is first drawn.
    const qsizetype start = m_document->textDocument()->characterCount();
    bool more = true;
    // Renders while under immediateChars characters were added in this call and the next unit (the
    // pending chunk, or else the whole next piece) is itself within the limit. With pieces of 500
    // and 3000 characters, the first is drawn now and the second is queued.
    while (more && m_document->textDocument()->characterCount() - start < immediateChars &&
           (m_chunks.isEmpty()
                ? m_nextPiece < m_pieces.size() && m_pieces.at(m_nextPiece).size() <= immediateChars
                : m_chunks.first().size() <= immediateChars))
        more = renderStep();
    // Recomputed because the loop may stop on a size test while more is still left.
    more = !m_chunks.isEmpty() || m_nextPiece < m_pieces.size();
    setDone(!more);
    if (more)
        RenderQueue::instance().add(this);
    else
        RenderQueue::instance().remove(this);
}

bool ChatBubbleText::renderStep()
{
    QTextDocument* document = m_document ? m_document->textDocument() : nullptr;
    if (!document)
        return false;
    if (m_chunks.isEmpty()) {
        if (m_nextPiece >= m_pieces.size()) {
            setDone(true);
            return false;
        }
        // A stored text from before messages had a limit is cut for showing.
        QString piece = ChatText::capped(m_pieces.at(m_nextPiece++));
        // The cut mark is removed from the text; an italic note takes its place once the piece's
        // last chunk is in.
        m_pieceWasCut = ChatText::isCut(piece);
        if (m_pieceWasCut)
            piece.chop(ChatText::cutMark.size());
        // Plain text stays one chunk however long; only Markdown is split.
        m_chunks = m_markdown ? ChatMarkdown::chunks(piece) : QStringList{piece};
    }
    const QString chunk = m_chunks.takeFirst();
    if (m_markdown)
        ChatMarkdown::append(document, chunk);
    else
        ChatMarkdown::appendPlain(document, chunk);
    if (m_chunks.isEmpty() && m_pieceWasCut)
        appendCutNote(document);
    const bool more = !m_chunks.isEmpty() || m_nextPiece < m_pieces.size();
    setDone(!more);
    return more;
}

void ChatBubbleText::setDone(bool done)
{
    if (m_done == done)
        return;
    m_done = done;
    Q_EMIT doneChanged();
}
