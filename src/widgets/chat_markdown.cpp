#include "widgets/chat_markdown.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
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
        if (quoteLevel > 0)
            format.setForeground(quoteColor);
        cursor.setPosition(fragment.position());
        cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
}
} // namespace

QString keepLineBreaks(const QString& markdown)
{
    QStringList lines = markdown.split(QLatin1Char('\n'));
    bool inFence = false;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QString trimmed = lines[i].trimmed();
        if (trimmed.startsWith(QLatin1String("```")) || trimmed.startsWith(QLatin1String("~~~"))) {
            inFence = !inFence;
            continue;
        }
        if (!inFence && !trimmed.isEmpty() && !lines[i + 1].trimmed().isEmpty() &&
            !lines[i].endsWith(QLatin1String("  ")))
            lines[i] += QLatin1String("  ");
    }
    return lines.join(QLatin1Char('\n'));
}

void render(QTextDocument* document, const QString& markdown)
{
    QTextDocument& doc = *document;
    doc.setIndentWidth(listIndent);
    doc.setMarkdown(keepLineBreaks(markdown), QTextDocument::MarkdownDialectGitHub);
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        styleBlock(cursor, block);
    // Framed table cells.
    const auto frames = doc.rootFrame()->childFrames();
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

QString toHtml(const QString& markdown)
{
    QTextDocument doc;
    render(&doc, markdown);
    return doc.toHtml();
}
} // namespace ChatMarkdown
