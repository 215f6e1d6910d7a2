#pragma once
// A reader for rich text (RTF) into a QTextDocument: the part of the format that our about text and
// notes use. Paragraphs and alignment; bold, italic and underline; sizes, colours and fonts by name;
// escaped characters (code page 1252) and Unicode; groups; destinations that carry no text are skipped.
#include <QByteArray>
#include <QString>

class QTextDocument;

namespace richtext {

// Replaces the content of `doc` with the rich text `rtf`. Characters above 127 in `rtf` are taken as
// they stand. Text that does not begin with "{\rtf" is shown as plain text.
void LoadRtf(const QString& rtf, QTextDocument* doc);

// The same from the bytes of a file: bytes above 127 outside escapes are code page 1252.
void LoadRtf(const QByteArray& rtf, QTextDocument* doc);

// Reads the file `path` (resolved by rt::ResolvePath, so "\text\About.rtf" names the program folder's
// file) into `doc`. A file that does not exist raises run-time error 53 (file not found); one that
// cannot be read raises 75 (path/file access error).
void LoadRtfFile(const QString& path, QTextDocument* doc);

// The character of code page 1252 for `byte` (the Windows ANSI code page).
QChar FromCp1252(unsigned char byte);

}  // namespace richtext
