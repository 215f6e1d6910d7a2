// The RTF reader: a rich text file into a QTextDocument.
#include "richtext/richtext.h"

#include "rt/app.h"
#include "rt/errors.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHash>
#include <QList>
#include <QSet>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace richtext {

QChar FromCp1252(unsigned char byte)
{
    // 0x80 to 0x9F differ from Latin-1; the five unassigned bytes keep their Latin-1 value.
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(high[byte - 0x80]);
    return QChar(static_cast<char16_t>(byte));
}

namespace {

enum class Dest { Text, FontTable, ColorTable, Skip };

struct CharState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int halfPoints = 24;  // \fs: the size in half-points; 12 point by default
    int color = 0;        // \cf: index into the colour table; 0 is the automatic colour
    int highlight = 0;    // \highlight, \cb: index into the colour table; 0 is none
    int font = -1;        // \f: number in the font table; -1 is the document's default font
};

struct GroupState {
    CharState chr;
    Qt::Alignment align = Qt::AlignLeft;
    int uc = 1;  // \uc: how many fallback characters follow each \u
    Dest dest = Dest::Text;
};

// Destinations whose content is not part of the text.
const QSet<QString>& SkippedDestinations()
{
    static const QSet<QString> names = {
        QStringLiteral("info"),
        QStringLiteral("stylesheet"),
        QStringLiteral("pict"),
        QStringLiteral("header"),
        QStringLiteral("headerl"),
        QStringLiteral("headerr"),
        QStringLiteral("headerf"),
        QStringLiteral("footer"),
        QStringLiteral("footerl"),
        QStringLiteral("footerr"),
        QStringLiteral("footerf"),
        QStringLiteral("footnote"),
        QStringLiteral("object"),
        QStringLiteral("fldinst"),
        QStringLiteral("themedata"),
        QStringLiteral("colorschememapping"),
        QStringLiteral("latentstyles"),
        QStringLiteral("datastore"),
        QStringLiteral("xmlnstbl"),
        QStringLiteral("listtable"),
        QStringLiteral("listoverridetable"),
        QStringLiteral("revtbl"),
        QStringLiteral("rsidtbl"),
        QStringLiteral("generator"),
        QStringLiteral("filetbl"),
        QStringLiteral("nonshppict"),
        QStringLiteral("private"),
        QStringLiteral("annotation"),
        QStringLiteral("atnid"),
        QStringLiteral("atnauthor"),
        QStringLiteral("txe"),
        QStringLiteral("xe"),
        QStringLiteral("tc"),
        QStringLiteral("bkmkstart"),
        QStringLiteral("bkmkend"),
        QStringLiteral("userprops"),
        QStringLiteral("docvar"),
        QStringLiteral("pgdsctbl"),
        QStringLiteral("mmathPr"),
        QStringLiteral("falt"),
        QStringLiteral("panose"),
        QStringLiteral("template"),
        QStringLiteral("shpinst"),
    };
    return names;
}

class Reader {
public:
    Reader(const QString& src, QTextDocument* doc) : s_(src), cursor_(doc) { }

    void Run()
    {
        const qsizetype n = s_.size();
        while (i_ < n) {
            const QChar c = s_.at(i_);
            if (c == QLatin1Char('{')) {
                Flush();
                skip_ = 0;
                stack_.append(st_);
                ++i_;
            } else if (c == QLatin1Char('}')) {
                Flush();
                skip_ = 0;
                ++i_;
                if (stack_.isEmpty())
                    break;  // the closing brace of the document
                st_ = stack_.takeLast();
            } else if (c == QLatin1Char('\\')) {
                ReadControl();
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                ++i_;  // line breaks of the file are not text
            } else {
                AddChar(c);
                ++i_;
            }
        }
        Flush();
        ApplyBlock();
    }

private:
    void ReadControl()
    {
        ++i_;  // the backslash
        if (i_ >= s_.size())
            return;
        const QChar c = s_.at(i_);
        if (IsAsciiLetter(c)) {
            const qsizetype start = i_;
            while (i_ < s_.size() && IsAsciiLetter(s_.at(i_)))
                ++i_;
            const QString word = s_.mid(start, i_ - start);
            bool hasParam = false;
            int param = 0;
            qsizetype p = i_;
            bool negative = false;
            if (p < s_.size() && s_.at(p) == QLatin1Char('-')) {
                negative = true;
                ++p;
            }
            const qsizetype digits = p;
            long long value = 0;
            while (p < s_.size() && s_.at(p).isDigit() && s_.at(p).unicode() < 128) {
                if (value < 100000000)
                    value = value * 10 + (s_.at(p).unicode() - '0');
                ++p;
            }
            if (p > digits) {
                hasParam = true;
                param = static_cast<int>(negative ? -value : value);
                i_ = p;
            }
            if (i_ < s_.size() && s_.at(i_) == QLatin1Char(' '))
                ++i_;  // the delimiting blank belongs to the control word
            Word(word, hasParam, param);
            return;
        }
        ++i_;
        switch (c.unicode()) {
        case '\'': {
            // Two hex digits; an escape cut short shows nothing.
            int value = 0;
            int digits = 0;
            while (digits < 2 && i_ < s_.size() && HexDigit(s_.at(i_)) >= 0) {
                value = value * 16 + HexDigit(s_.at(i_));
                ++digits;
                ++i_;
            }
            if (digits == 2)
                AddChar(FromCp1252(static_cast<unsigned char>(value)));
            break;
        }
        case '\\':
        case '{':
        case '}': AddChar(c); break;
        case '~': AddChar(QChar(0x00A0)); break;
        case '_': AddChar(QChar(0x2011)); break;
        case '*':
            // An optional destination: nothing that we show lives in one.
            Flush();
            st_.dest = Dest::Skip;
            break;
        case '\r':
        case '\n':
            if (Consume())
                Paragraph();
            break;
        default:
            Consume();  // \- (optional hyphen), \| and the like show nothing
            break;
        }
    }

    static int HexDigit(QChar c)
    {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            return u - '0';
        if (u >= 'a' && u <= 'f')
            return u - 'a' + 10;
        if (u >= 'A' && u <= 'F')
            return u - 'A' + 10;
        return -1;
    }

    static bool IsAsciiLetter(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
    }

    // A control that stands for one character: false when it is a fallback character to skip.
    bool Consume()
    {
        if (skip_ > 0) {
            --skip_;
            return false;
        }
        return st_.dest == Dest::Text;
    }

    void Word(const QString& w, bool hasParam, int param)
    {
        if (w == QLatin1String("bin")) {
            // Binary data: the next `param` characters are bytes, not text.
            i_ += qMax(0, param);
            return;
        }
        if (skip_ > 0 && w != QLatin1String("u")) {
            --skip_;
            return;
        }
        if (st_.dest == Dest::Skip)
            return;
        if (SkippedDestinations().contains(w)) {
            Flush();
            st_.dest = Dest::Skip;
            return;
        }
        if (w == QLatin1String("fonttbl")) {
            Flush();
            st_.dest = Dest::FontTable;
            fontNumber_ = -1;
            fontName_.clear();
            return;
        }
        if (w == QLatin1String("colortbl")) {
            Flush();
            st_.dest = Dest::ColorTable;
            ResetColour();
            return;
        }
        if (w == QLatin1String("deff")) {
            defaultFont_ = param;
            return;
        }
        if (w == QLatin1String("uc")) {
            st_.uc = qMax(0, param);
            return;
        }
        if (w == QLatin1String("u")) {
            AddChar(QChar(static_cast<char16_t>(param < 0 ? param + 65536 : param)), true);
            skip_ = st_.uc;
            return;
        }
        switch (st_.dest) {
        case Dest::FontTable:
            if (w == QLatin1String("f")) {
                fontNumber_ = param;
                fontName_.clear();
            }
            return;
        case Dest::ColorTable:
            if (w == QLatin1String("red"))
                red_ = param, colourGiven_ = true;
            else if (w == QLatin1String("green"))
                green_ = param, colourGiven_ = true;
            else if (w == QLatin1String("blue"))
                blue_ = param, colourGiven_ = true;
            return;
        case Dest::Skip: return;
        case Dest::Text: break;
        }
        TextWord(w, hasParam, param);
    }

    void TextWord(const QString& w, bool hasParam, int param)
    {
        const bool on = !hasParam || param != 0;
        CharState& chr = st_.chr;
        auto set = [this](auto& field, auto value) {
            if (field != value) {
                Flush();
                field = value;
            }
        };
        if (w == QLatin1String("par") || w == QLatin1String("sect") || w == QLatin1String("page") ||
            w == QLatin1String("row")) {
            Paragraph();
        } else if (w == QLatin1String("line")) {
            AddChar(QChar(QChar::LineSeparator));
        } else if (w == QLatin1String("tab") || w == QLatin1String("cell")) {
            AddChar(QLatin1Char('\t'));
        } else if (w == QLatin1String("pard")) {
            set(st_.align, Qt::Alignment(Qt::AlignLeft));
        } else if (w == QLatin1String("ql")) {
            set(st_.align, Qt::Alignment(Qt::AlignLeft));
        } else if (w == QLatin1String("qc")) {
            set(st_.align, Qt::Alignment(Qt::AlignHCenter));
        } else if (w == QLatin1String("qr")) {
            set(st_.align, Qt::Alignment(Qt::AlignRight));
        } else if (w == QLatin1String("qj")) {
            set(st_.align, Qt::Alignment(Qt::AlignJustify));
        } else if (w == QLatin1String("plain")) {
            Flush();
            chr = CharState();
        } else if (w == QLatin1String("b")) {
            set(chr.bold, on);
        } else if (w == QLatin1String("i")) {
            set(chr.italic, on);
        } else if (w == QLatin1String("strike")) {
            set(chr.strike, on);
        } else if (w == QLatin1String("ulnone")) {
            set(chr.underline, false);
        } else if (w.startsWith(QLatin1String("ul")) && w.size() <= 6) {
            // \ul and its kinds (\uldb, \ulw, \uld, ...) all underline here.
            set(chr.underline, on);
        } else if (w == QLatin1String("fs")) {
            set(chr.halfPoints, hasParam && param > 0 ? param : 24);
        } else if (w == QLatin1String("cf")) {
            set(chr.color, param);
        } else if (w == QLatin1String("highlight") || w == QLatin1String("cb")) {
            set(chr.highlight, param);
        } else if (w == QLatin1String("f")) {
            set(chr.font, param);
        } else if (w == QLatin1String("emdash")) {
            AddChar(QChar(0x2014));
        } else if (w == QLatin1String("endash")) {
            AddChar(QChar(0x2013));
        } else if (w == QLatin1String("bullet")) {
            AddChar(QChar(0x2022));
        } else if (w == QLatin1String("lquote")) {
            AddChar(QChar(0x2018));
        } else if (w == QLatin1String("rquote")) {
            AddChar(QChar(0x2019));
        } else if (w == QLatin1String("ldblquote")) {
            AddChar(QChar(0x201C));
        } else if (w == QLatin1String("rdblquote")) {
            AddChar(QChar(0x201D));
        } else if (w == QLatin1String("emspace")) {
            AddChar(QChar(0x2003));
        } else if (w == QLatin1String("enspace")) {
            AddChar(QChar(0x2002));
        }
        // Every other control word (page set-up, indents, styles, ...) changes nothing shown here.
    }

    void AddChar(QChar c, bool unicode = false)
    {
        if (!unicode && skip_ > 0) {
            --skip_;
            return;
        }
        switch (st_.dest) {
        case Dest::Text: pending_.append(c); break;
        case Dest::FontTable:
            if (c == QLatin1Char(';')) {
                if (fontNumber_ >= 0)
                    fonts_.insert(fontNumber_, fontName_.trimmed());
                fontName_.clear();
            } else {
                fontName_.append(c);
            }
            break;
        case Dest::ColorTable:
            if (c == QLatin1Char(';')) {
                colours_.append(colourGiven_
                                    ? QColor(qBound(0, red_, 255), qBound(0, green_, 255), qBound(0, blue_, 255))
                                    : QColor());
                ResetColour();
            }
            break;
        case Dest::Skip: break;
        }
    }

    void ResetColour()
    {
        red_ = green_ = blue_ = 0;
        colourGiven_ = false;
    }

    QColor Colour(int index) const
    {
        if (index <= 0 || index >= colours_.size())
            return {};
        return colours_.at(index);
    }

    QTextCharFormat Format() const
    {
        const CharState& chr = st_.chr;
        QTextCharFormat f;
        f.setFontWeight(chr.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(chr.italic);
        f.setFontUnderline(chr.underline);
        f.setFontStrikeOut(chr.strike);
        f.setFontPointSize(chr.halfPoints / 2.0);
        const QColor fore = Colour(chr.color);
        if (fore.isValid())
            f.setForeground(fore);
        const QColor back = Colour(chr.highlight);
        if (back.isValid())
            f.setBackground(back);
        const int font = chr.font >= 0 ? chr.font : defaultFont_;
        const auto name = fonts_.constFind(font);
        if (name != fonts_.constEnd() && !name->isEmpty())
            f.setFontFamilies(QStringList{*name});
        return f;
    }

    void Flush()
    {
        if (pending_.isEmpty())
            return;
        cursor_.insertText(pending_, Format());
        pending_.clear();
    }

    void ApplyBlock()
    {
        QTextBlockFormat bf = cursor_.blockFormat();
        bf.setAlignment(st_.align);
        cursor_.setBlockFormat(bf);
    }

    void Paragraph()
    {
        Flush();
        ApplyBlock();
        cursor_.insertBlock(cursor_.blockFormat(), Format());
    }

    const QString& s_;
    qsizetype i_ = 0;
    QTextCursor cursor_;
    GroupState st_;
    QList<GroupState> stack_;
    QString pending_;
    int skip_ = 0;

    QHash<int, QString> fonts_;
    int defaultFont_ = 0;
    int fontNumber_ = -1;
    QString fontName_;

    QList<QColor> colours_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colourGiven_ = false;
};

}  // namespace

void LoadRtf(const QString& rtf, QTextDocument* doc)
{
    if (!doc)
        return;
    doc->clear();
    const qsizetype start = rtf.indexOf(QLatin1Char('{'));
    const bool isRtf = start >= 0 && rtf.left(start).trimmed().isEmpty() &&
                       rtf.mid(start, 5) == QLatin1String("{\\rtf");
    if (!isRtf) {
        doc->setPlainText(rtf);
        return;
    }
    const QString body = rtf.mid(start + 1);  // inside the document's own group
    Reader reader(body, doc);
    reader.Run();
}

void LoadRtf(const QByteArray& rtf, QTextDocument* doc)
{
    QString text;
    text.reserve(rtf.size());
    for (const char byte : rtf)
        text.append(FromCp1252(static_cast<unsigned char>(byte)));
    LoadRtf(text, doc);
}

void LoadRtfFile(const QString& path, QTextDocument* doc)
{
    const QString resolved = rt::ResolvePath(path);
    const QFileInfo info(resolved);
    if (!info.exists() || info.isDir())
        rt::Raise(rt::errFileNotFound);
    QFile file(resolved);
    if (!file.open(QIODevice::ReadOnly))
        rt::Raise(rt::errPathFileAccess);
    LoadRtf(file.readAll(), doc);
}

}  // namespace richtext
