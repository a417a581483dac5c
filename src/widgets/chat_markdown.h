#pragma once

#include <QString>

class QTextDocument;

// Agent replies are Markdown. This turns one into the rich text an agent bubble shows, with the chat's
// styles: light-blue underlined links, dimmed indented quotes, monospace code at 14 px on a faint
// background (code blocks padded and framed), headings 1 to 3 bold at 19/18/17 px and 4 to 6 bold at
// the body size, framed table cells, list items indented by 22 px, 8 px between blocks. A single line
// break in the text stays a line break.
namespace ChatMarkdown {
inline constexpr int bodyPixelSize = 15;
inline constexpr int codePixelSize = 14;
inline constexpr int listIndent = 22;
inline constexpr int blockSpacing = 8;

QString toHtml(const QString& markdown);
// The same, written straight into a document (what a bubble's text field shows).
void render(QTextDocument* document, const QString& markdown);
// The text with every single line break outside code fences made a hard break.
QString keepLineBreaks(const QString& markdown);
} // namespace ChatMarkdown
