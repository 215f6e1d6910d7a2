// The RTF reader.
#include "richtext/richtext.h"

#include "rt/errors.h"
#include "testsupport/fixtures.h"

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <gtest/gtest.h>

namespace {

// The character format at the first occurrence of `text` in `doc`.
QTextCharFormat FormatOf(QTextDocument& doc, const QString& text)
{
    const QTextCursor found = doc.find(text);
    EXPECT_FALSE(found.isNull()) << text.toStdString();
    QTextCursor at(&doc);
    at.setPosition(found.selectionStart() + 1);
    return at.charFormat();
}

QString Plain(const QString& rtf)
{
    QTextDocument doc;
    richtext::LoadRtf(rtf, &doc);
    return doc.toRawText();  // line separators and no-break spaces as they are
}

const char* const kSample =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0"
    "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman{\\*\\panose 02020603050405020304}Times New Roman;}}"
    "{\\colortbl ;\\red192\\green0\\blue0;\\red0\\green0\\blue255;}"
    "{\\*\\generator Riched20 10.0;}{\\info{\\title Secret}{\\author Nobody}}"
    "\\viewkind4\\uc1\\pard\\qc\\b\\fs36\\cf1 Kestrova\\b0\\cf0\\fs24\\par\n"
    "\\pard\\ql\\f1 plain {\\i italic {\\ul both}} back\\par\n"
    "\\qr right\\par}";

TEST(RichText, FormattingSurvivesAndGroupsRestoreIt)
{
    QTextDocument doc;
    richtext::LoadRtf(QString::fromLatin1(kSample), &doc);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Kestrova\nplain italic both back\nright\n"));

    const QTextCharFormat title = FormatOf(doc, QStringLiteral("Kestrova"));
    EXPECT_EQ(title.fontWeight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(title.fontPointSize(), 18.0);
    EXPECT_EQ(title.foreground().color(), QColor(192, 0, 0));
    EXPECT_EQ(title.fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});

    const QTextCharFormat plain = FormatOf(doc, QStringLiteral("plain"));
    EXPECT_EQ(plain.fontWeight(), QFont::Normal);
    EXPECT_FALSE(plain.hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_EQ(plain.fontFamilies().toStringList(), QStringList{QStringLiteral("Times New Roman")});

    EXPECT_TRUE(FormatOf(doc, QStringLiteral("italic")).fontItalic());
    EXPECT_FALSE(FormatOf(doc, QStringLiteral("italic")).fontUnderline());
    EXPECT_TRUE(FormatOf(doc, QStringLiteral("both")).fontItalic());
    EXPECT_TRUE(FormatOf(doc, QStringLiteral("both")).fontUnderline());
    // Leaving the groups restores what was in force before them.
    EXPECT_FALSE(FormatOf(doc, QStringLiteral("back")).fontItalic());
    EXPECT_FALSE(FormatOf(doc, QStringLiteral("back")).fontUnderline());

    EXPECT_EQ(doc.findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(doc.findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(doc.findBlockByNumber(2).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST(RichText, EscapesUnicodeAndSkippedDestinations)
{
    struct Case {
        const char* rtf;
        const char16_t* text;
    } const cases[] = {
        {"{\\rtf1 a\\\\b\\{c\\}d}", u"a\\b{c}d"},
        {"{\\rtf1 caf\\'e9 \\'80 \\'93q\\'94}", u"caf\u00e9 \u20ac \u201cq\u201d"},
        {"{\\rtf1\\uc1 \\u8364?x \\u-4064?}", u"\u20acx \uf020"},
        {"{\\rtf1\\uc2 \\u1046\\'c6\\'c6y}", u"\u0416y"},
        {"{\\rtf1\\uc0 \\u1046 z}", u"\u0416z"},
        {"{\\rtf1 {\\uc3 \\u1046 abcd}\\u1046 ef}", u"\u0416d\u0416f"},
        {"{\\rtf1 a{\\*\\unknown hidden {nested}}b{\\stylesheet{\\s0 Normal;}}c{\\pict\\pngblip 89504e47}d}", u"abcd"},
        {"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt shown}}}", u"shown"},
        {"{\\rtf1 one\\line two\\tab three\\~four}", u"one\u2028two\tthree\u00a0four"},
        {"{\\rtf1 x\\bin3 {}}y}", u"xy"},
        // Damaged text ends quietly with what could be read.
        {"{\\rtf1 {\\b open", u"open"},
        {"{\\rtf1 a}}}b", u"a"},
        {"{\\rtf1 a\\'4", u"a"},
        {"{\\rtf1 a\\", u"a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Plain(QString::fromLatin1(c.rtf)), QString::fromUtf16(c.text)) << c.rtf;
}

TEST(RichText, BytesAreCodePage1252AndPlainTextStaysPlain)
{
    QTextDocument doc;
    richtext::LoadRtf(QByteArray("{\\rtf1 \x93Hi\x94 \xe9}"), &doc);
    EXPECT_EQ(doc.toPlainText(), QString::fromUtf16(u"\u201cHi\u201d \u00e9"));

    EXPECT_EQ(Plain(QStringLiteral("just {text}\\par")), QStringLiteral("just {text}\\par"));
}

TEST(RichText, FileLoadsFromTheProgramFolderAndMissingFileIsError53)
{
    testsupport::TempProgramFolder folder;
    QFile file(folder.file(QStringLiteral("text/Note.rtf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\\rtf1{\\colortbl;\\red0\\green128\\blue0;}\\cf1 green}");
    file.close();

    QTextDocument doc;
    richtext::LoadRtfFile(QStringLiteral("\\TEXT\\note.rtf"), &doc);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("green"));
    EXPECT_EQ(FormatOf(doc, QStringLiteral("green")).foreground().color(), QColor(0, 128, 0));

    try {
        richtext::LoadRtfFile(QStringLiteral("\\text\\Missing.rtf"), &doc);
        FAIL() << "no error raised";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), 53);
    }
}

TEST(RichText, TheInstalledAboutTextReads)
{
    testsupport::TempProgramFolder folder;
    QTextDocument doc;
    richtext::LoadRtfFile(QStringLiteral("\\text\\About.rtf"), &doc);
    const QString text = doc.toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Kestrova"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("5.1.1")));
    EXPECT_FALSE(text.contains(QLatin1Char('\\')));
    EXPECT_EQ(FormatOf(doc, QStringLiteral("Kestrova")).fontWeight(), QFont::Bold);
}

}  // namespace
