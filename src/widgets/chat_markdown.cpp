/*
 * Turns chat Markdown into styled QTextDocument content. renderInto parses into a scratch document
 * with the GitHub dialect and HTML off, swaps images for links, and restyles blocks and tables.
 * append then inserts the scratch as a fragment at the end of the target, in a new paragraph when
 * the target already has text. chunks splits long Markdown at paragraph ends outside code fences,
 * so it can be appended piece by piece.
 */
#include "widgets/chat_markdown.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

namespace ChatMarkdown {
namespace {
const QColor linkColor(0x8a, 0xb4, 0xff);
const QColor quoteColor(0x9a, 0xa4, 0xbf);
const QColor codeBackground(255, 255, 255, 20);
const QColor tableBorder(0x2a, 0x32, 0x47);
const char* monospace = "monospace";

int headingPixelSize(int level)
{
    // Levels one to three get 19, 18 and 17 pixels; deeper headings stay at body size.
    switch (level) {
    case 1:
        return 19;
    case 2:
        return 18;
    case 3:
        return 17;
    default:
        return bodyPixelSize;
    }
}

void styleBlock(QTextCursor& cursor, const QTextBlock& block)
{
    QTextBlockFormat blockFormat = block.blockFormat();
    // A fenced block, a block with a code language, or one with nonbreakable lines counts as code.
    const bool codeBlock = blockFormat.hasProperty(QTextFormat::BlockCodeFence) ||
                           blockFormat.hasProperty(QTextFormat::BlockCodeLanguage) ||
                           blockFormat.nonBreakableLines();
    blockFormat.setBottomMargin(blockSpacing);
    if (codeBlock) {
        blockFormat.setBackground(codeBackground);
        blockFormat.setLeftMargin(8);
        blockFormat.setRightMargin(8);
        blockFormat.setBottomMargin(0);
    }
    const int quoteLevel = blockFormat.intProperty(QTextFormat::BlockQuoteLevel);
    // Quotes indent 12 pixels per level, so level 2 gets 24; this replaces the 8-pixel margin of a
    // quoted code block.
    if (quoteLevel > 0)
        blockFormat.setLeftMargin(12.0 * quoteLevel);
    cursor.setPosition(block.position());
    cursor.setBlockFormat(blockFormat);

    const int heading = blockFormat.headingLevel();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        QTextCharFormat format = fragment.charFormat();
        if (heading > 0) {
            format.setFontWeight(QFont::Bold);
            format.setProperty(QTextFormat::FontPixelSize, headingPixelSize(heading));
        }
        // Inline code (a fixed-pitch fragment outside a code block) gets the same monospace font
        // and a shaded background of its own; inside a code block, the block's background already
        // covers it.
        if (codeBlock || format.fontFixedPitch()) {
            format.setFontFamilies({QString::fromLatin1(monospace)});
            format.setFontFixedPitch(true);
            format.setProperty(QTextFormat::FontPixelSize, codePixelSize);
            if (!codeBlock)
                format.setBackground(codeBackground);
        }
        if (format.isAnchor()) {
            format.setForeground(linkColor);
            format.setFontUnderline(true);
        }
        // Applied last, so quoted links take the quote colour but keep their underline.
        if (quoteLevel > 0)
            format.setForeground(quoteColor);
        // Selects exactly this fragment's characters, so its new format replaces the old one.
        cursor.setPosition(fragment.position());
        cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
}
} // namespace

QString keepLineBreaks(const QString& markdown)
{
    // Adds two trailing spaces, Markdown's hard line break, to each non-blank line outside fences
    // that is followed by a non-blank line, so single newlines show as breaks: lines a and b
    // become "a  " and "b". The last line has no follower and is never changed.
    QStringList lines = markdown.split(QLatin1Char('\n'));
    bool inFence = false;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QString trimmed = lines[i].trimmed();
        if (trimmed.startsWith(QLatin1String("```")) || trimmed.startsWith(QLatin1String("~~~"))) {
            // Fence lines flip the state and are left as they are.
            inFence = !inFence;
            continue;
        }
        if (!inFence && !trimmed.isEmpty() && !lines[i + 1].trimmed().isEmpty() &&
            !lines[i].endsWith(QLatin1String("  ")))
            lines[i] += QLatin1String("  ");
    }
    return lines.join(QLatin1Char('\n'));
}

namespace {
// An image becomes a link to it; the document then holds nothing it would fetch.
void replaceImages(QTextDocument& doc)
{
    // One entry per character: an image fragment may hold several adjacent images with the same
    // format.
    QList<std::pair<int, QTextImageFormat>> images;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().isValid() && it.fragment().charFormat().isImageFormat())
                for (int i = 0; i < it.fragment().length(); ++i)
                    images.append({it.fragment().position() + i, it.fragment().charFormat().toImageFormat()});
    QTextCursor cursor(&doc);
    // From the end, so earlier positions stay where they are.
    for (auto it = images.crbegin(); it != images.crend(); ++it) {
        const QTextImageFormat& image = it->second;
        const QString target = image.name();
        const QString alt = image.property(QTextFormat::ImageAltText).toString().trimmed();
        QTextCharFormat link;
        link.setAnchor(true);
        link.setAnchorHref(target);
        link.setForeground(linkColor);
        link.setFontUnderline(true);
        cursor.setPosition(it->first);
        cursor.setPosition(it->first + 1, QTextCursor::KeepAnchor);
        // The image character is replaced by its alt text, or by its target when there is no alt
        // text, formatted as a link to the target.
        cursor.insertText(alt.isEmpty() ? target : alt, link);
    }
}

void renderInto(QTextDocument& doc, const QString& markdown)
{
    doc.setIndentWidth(listIndent);
    doc.setMarkdown(keepLineBreaks(markdown),
                    QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                    QTextDocument::MarkdownNoHTML));
    replaceImages(doc);
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        styleBlock(cursor, block);
    // Framed table cells.
    const auto frames = doc.rootFrame()->childFrames();
    // Only tables directly under the root frame are restyled.
    for (QTextFrame* frame : frames) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            QTextTableFormat format = table->format();
            format.setBorder(1);
            format.setBorderBrush(tableBorder);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setBorderCollapse(true);
            format.setCellPadding(4);
            format.setCellSpacing(0);
            table->setFormat(format);
        }
    }
    cursor.endEditBlock();
}

// The cursor at the end of `document`, in a fresh paragraph unless the document is empty.
QTextCursor endOf(QTextDocument* document)
{
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    if (!document->isEmpty()) {
        QTextBlockFormat paragraph;
        paragraph.setBottomMargin(blockSpacing);
        cursor.insertBlock(paragraph, QTextCharFormat());
    }
    return cursor;
}
} // namespace

void render(QTextDocument* document, const QString& markdown)
{
    // After clearing, append sees an empty document and adds no paragraph before the text.
    document->clear();
    append(document, markdown);
}

void append(QTextDocument* document, const QString& markdown)
{
    QTextDocument scratch;
    renderInto(scratch, markdown);
    document->setIndentWidth(listIndent);
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    // A fragment brings the form of each of its blocks but the first, which lands in the block at the
    // cursor: that block is made with the first one's form. A list or a table brings blocks of its own.
    const QTextBlock first = scratch.firstBlock();
    if (!document->isEmpty() && !first.textList() && !QTextCursor(first).currentTable()) {
        QTextBlockFormat format = first.blockFormat();
        // The scratch block's object index refers to the scratch document; -1 ties the new block
        // to no list or frame of the target.
        format.setObjectIndex(-1);
        cursor.insertBlock(format, first.charFormat());
    }
    cursor.insertFragment(QTextDocumentFragment(&scratch));
}

void appendPlain(QTextDocument* document, const QString& text)
{
    // Inserted as is, without Markdown parsing, into the fresh paragraph from endOf.
    endOf(document).insertText(text);
}

QStringList chunks(const QString& markdown)
{
    // Short text is one chunk, even with no paragraph breaks.
    if (markdown.size() <= chunkChars)
        return {markdown};
    QStringList out;
    QString current;
    bool inFence = false;
    const QStringList lines = markdown.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("```")) || trimmed.startsWith(QLatin1String("~~~")))
            inFence = !inFence;
        // A paragraph ends at a blank line outside a code block: a chunk may end there.
        if (!inFence && trimmed.isEmpty() && current.size() >= chunkChars) {
            // The blank line itself is dropped, since append gives each chunk its own paragraph. A
            // chunk ends only once it holds chunkChars characters, so most chunks are somewhat
            // longer.
            out << current;
            current.clear();
            continue;
        }
        if (!current.isEmpty())
            current += QLatin1Char('\n');
        current += line;
    }
    // A trailing run of blank lines makes no chunk.
    if (!current.trimmed().isEmpty())
        out << current;
    // A paragraph far longer than a chunk (one endless line) is cut at a space, or anywhere.
    QStringList bounded;
    for (QString chunk : std::as_const(out)) {
        // Only chunks over twice chunkChars are cut. Each cut falls at the last space at or before
        // index chunkChars, or at chunkChars itself when that space is missing or below half. A
        // 2.5-chunk paragraph with its space at 0.9 chunk is cut there, and the remaining 1.6
        // chunks stay whole.
        while (chunk.size() > 2 * chunkChars) {
            qsizetype cut = chunk.lastIndexOf(QLatin1Char(' '), chunkChars);
            if (cut < chunkChars / 2)
                cut = chunkChars;
            // Stepping back one keeps a surrogate pair together.
            if (chunk.at(cut - 1).isHighSurrogate())
                --cut;
            bounded << chunk.left(cut);
            chunk.remove(0, cut);
        }
        bounded << chunk;
    }
    return bounded;
}

QString toHtml(const QString& markdown)
{
    QTextDocument doc;
    render(&doc, markdown);
    return doc.toHtml();
}
} // namespace ChatMarkdown
