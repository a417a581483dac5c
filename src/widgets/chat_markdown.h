#pragma once

#include <QString>

class QTextDocument;

// Agent replies are Markdown. This turns one into the rich text an agent bubble shows, with the chat's
// styles: light-blue underlined links, dimmed indented quotes, monospace code at 14 px on a faint
// background (code blocks padded and framed), headings 1 to 3 bold at 19/18/17 px and 4 to 6 bold at
// the body size, framed table cells, list items indented by 22 px, 8 px between blocks. A single line
// break in the text stays a line break.
//
// Nothing in a reply makes the chat fetch anything: an image becomes a link to it (its alternative
// text, or else its address, as the link's text) and HTML in the Markdown stays text, so no picture,
// style sheet or other resource is ever requested from wherever the reply points.
namespace ChatMarkdown {
inline constexpr int bodyPixelSize = 15;
inline constexpr int codePixelSize = 14;
inline constexpr int listIndent = 22;
inline constexpr int blockSpacing = 8;
// A long text is rendered in pieces of about this many characters, split between paragraphs, so no
// single step holds the interface for long.
inline constexpr qsizetype chunkChars = 4096;

QString toHtml(const QString& markdown);
// The same, written straight into a document (what a bubble's text field shows), replacing it.
void render(QTextDocument* document, const QString& markdown);
// Adds the rendered Markdown at the end of `document`, after what is there (in a paragraph of its
// own). The Markdown is read in a document of its own first: the shown document never holds an
// image, not even for a moment.
void append(QTextDocument* document, const QString& markdown);
// Adds plain text, as typed, at the end of `document` in a paragraph of its own.
void appendPlain(QTextDocument* document, const QString& text);
// The text with every single line break outside code fences made a hard break.
QString keepLineBreaks(const QString& markdown);
// `markdown` cut between paragraphs (never inside a code block) into chunks of about chunkChars; a
// paragraph longer than that is a chunk of its own.
QStringList chunks(const QString& markdown);
} // namespace ChatMarkdown
