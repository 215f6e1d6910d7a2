// Conversions and formats under the user's locale.
#include "rt/format.h"
#include "rt/errors.h"

#include <QRegularExpression>
#include <QStringList>
#include <charconv>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace rt {

namespace {

// Reads numbers, amounts and dates from text and writes them back under one locale, following
// pictures such as "#,##0.00" or "dd/mm/yyyy". Texts come in through Parse and ReadDate, which the
// yes/no tests and the raising conversions share. Numbers go out as decimal digits, rounded half
// away from zero, which a compiled NumberPicture lays into its sections. Sections made only of
// placeholders take a shorter path through stack buffers, which has to give the same text as the
// general one. Date pictures are cut into tokens first, since the meaning of an "m" depends on its
// neighbours.
constexpr int32_t kTypeMismatch = 13;

// Being local to the function, the static is built on first use and is ready even while other
// statics are still being initialised. Empty means that no locale was set, and Locale() then falls
// back to the default QLocale.
std::optional<QLocale>& LocaleOverride()
{
    static std::optional<QLocale> locale;
    return locale;
}

// ---- Reading numbers ----------------------------------------------------------------------------

bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsSpaceLike(QChar c)
{
    return c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F);
}

// True when `c` is the locale's thousands separator or what a user types for it.
bool IsGroupChar(QChar c, const QString& group)
{
    // at(0) below needs a separator with at least one character.
    if (group.isEmpty())
        return false;
    const QChar g = group.at(0);
    if (c == g)
        return true;
    // A locale that groups with any kind of space takes the plain blank and both no-break forms,
    // so "1 234" typed with the space bar reads as 1234.
    if (IsSpaceLike(g))
        return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F);
    // The typographic apostrophe is seldom on a keyboard, so the straight one counts too: 1'234.
    if (g == QChar(0x2019))
        return c == QLatin1Char('\'');
    return false;
}

bool IsMinus(QChar c, const QLocale& l)
{
    return c == QLatin1Char('-') || c == QChar(0x2212) || (!l.negativeSign().isEmpty() && c == l.negativeSign().at(0));
}

bool IsPlus(QChar c, const QLocale& l)
{
    return c == QLatin1Char('+') || (!l.positiveSign().isEmpty() && c == l.positiveSign().at(0));
}

// A numeric text brought into the plain form "[-]digits[.digits][e[-]digits]".
struct ParsedNumber {
    // The point is '.' here whatever the locale, and separators and plus signs are gone, because
    // std::from_chars knows no locale.
    std::string plain;
    int magnitude = 0;  // rough power of ten of the value (for telling overflow from underflow)
};

// The one reader behind IsNumeric and every conversion, so that both accept the same texts.
std::optional<ParsedNumber> Parse(const QString& text)
{
    const QLocale l = Locale();
    const QString decimal = l.decimalPoint();
    const QString group = l.groupSeparator();
    const QChar point = decimal.isEmpty() ? QLatin1Char('.') : decimal.at(0);

    qsizetype i = 0;
    qsizetype end = text.size();
    while (i < end && IsSpaceLike(text.at(i)))
        ++i;
    while (end > i && IsSpaceLike(text.at(end - 1)))
        --end;
    // Blank text is not a number. The check also makes the text.at(i) just below valid.
    if (i == end)
        return std::nullopt;

    ParsedNumber out;
    if (IsMinus(text.at(i), l)) {
        out.plain += '-';
        ++i;
    } else if (IsPlus(text.at(i), l)) {
        // The sign is dropped rather than copied: std::from_chars refuses a leading plus.
        ++i;
    }

    // Whole-number part with optional thousands separators.
    int intDigits = 0;       // digits of the whole-number part
    int significantInt = 0;  // of them, those from the first non-zero one
    int groupLength = -1;    // digits since the last separator; -1 before any separator
    while (i < end) {
        const QChar c = text.at(i);
        if (IsAsciiDigit(c)) {
            out.plain += char(c.unicode());
            ++intDigits;
            // Zeros in front do not count: "007" has three digits but only one significant, which
            // keeps the magnitude right.
            if (significantInt > 0 || c != QLatin1Char('0'))
                ++significantInt;
            // Counts only once a separator has been seen. A fourth digit in a group ends the
            // reading, so "1,2345" is refused, while "12345" without separators passes.
            if (groupLength >= 0 && ++groupLength > 3)
                return std::nullopt;
            ++i;
        } else if (c != point && IsGroupChar(c, group)) {
            // A separator follows one to three digits (the first group) or exactly three.
            if (intDigits == 0 || (groupLength < 0 ? intDigits > 3 : groupLength != 3))
                return std::nullopt;
            groupLength = 0;
            ++i;
        } else {
            break;
        }
    }
    // The last group must be full as well: "1,234" passes, "1,23" and "1," do not.
    if (groupLength >= 0 && groupLength != 3)
        return std::nullopt;

    int fracDigits = 0;
    int leadingFracZeros = 0;
    if (i < end && text.at(i) == point) {
        ++i;
        // Both sides of the point get a digit: ".5" becomes "0.5" here, and "5." becomes "5.0"
        // further down.
        if (intDigits == 0)
            out.plain += '0';
        out.plain += '.';
        while (i < end && IsAsciiDigit(text.at(i))) {
            // The two counters are equal only until the first non-zero digit, so later zeros are
            // not counted: "0.0305" gives 1.
            if (fracDigits == leadingFracZeros && text.at(i) == QLatin1Char('0'))
                ++leadingFracZeros;
            out.plain += char(text.at(i).unicode());
            ++fracDigits;
            ++i;
        }
    }
    // Refuses a lone sign or a lone point. From here on plain holds at least one digit, which
    // back() relies on.
    if (intDigits + fracDigits == 0)
        return std::nullopt;
    if (out.plain.back() == '.')
        out.plain += '0';

    long exponent = 0;
    if (i < end && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        ++i;
        out.plain += 'e';
        bool negative = false;
        if (i < end && IsMinus(text.at(i), l)) {
            negative = true;
            out.plain += '-';
            ++i;
        } else if (i < end && IsPlus(text.at(i), l)) {
            ++i;
        }
        int expDigits = 0;
        while (i < end && IsAsciiDigit(text.at(i))) {
            out.plain += char(text.at(i).unicode());
            // Growth stops at seven digits, so an exponent of any length cannot overflow the
            // variable. The full digits still go into plain, where std::from_chars judges them.
            if (exponent < 1000000)
                exponent = exponent * 10 + (text.at(i).unicode() - '0');
            ++expDigits;
            ++i;
        }
        // An "e" needs digits after it: "1e" and "1e-" are not numbers.
        if (expDigits == 0)
            return std::nullopt;
        if (negative)
            exponent = -exponent;
    }
    // The whole text has to be used up. A unit, a second point or a blank in the middle that
    // groups nothing makes it no number at all.
    if (i != end)
        return std::nullopt;

    // The power of ten of the first significant digit: "1234" gives 3, and "0.00012" with its
    // three leading zeros gives -4. The exponent written in the text is added to it.
    const long base = significantInt > 0 ? significantInt - 1 : -(leadingFracZeros + 1);
    const long magnitude = base + exponent;
    // Only the sign matters to ValueInRange, so the value is cut to a range that fits an int.
    out.magnitude = magnitude > 100000 ? 100000 : (magnitude < -100000 ? -100000 : int(magnitude));
    return out;
}

// The number, or none when it lies beyond the range of a double.
std::optional<double> ValueInRange(const ParsedNumber& n)
{
    double value = 0;
    const char* first = n.plain.data();
    const char* last = first + n.plain.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // std::from_chars reports too large and too small with the same code, so the magnitude
    // decides: "1e400" has 400 and gives none, "1e-400" has -400 and gives zero.
    if (ec == std::errc::result_out_of_range) {
        if (n.magnitude > 0)
            return std::nullopt;
        return 0.0;  // too small to tell from zero
    }
    if (ec != std::errc() || ptr != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The raising form of ValueInRange. The dereference at the end relies on Raise throwing and never
// coming back.
double ParsedValue(const ParsedNumber& n)
{
    const std::optional<double> value = ValueInRange(n);
    if (!value)
        Raise(errOverflow);
    return *value;
}

// ---- Decimal digits of a number -----------------------------------------------------------------

// The digits of |value| shown with `significant` significant digits, the point moved `shift` places
// to the right, rounded half away from zero to `decimals` places. `whole` has no leading zeros (empty
// for a value below one); `fraction` has exactly `decimals` digits.
struct Digits {
    std::string whole;
    std::string fraction;
    // Also true for a value that was not zero but was rounded away, such as 0.001 with two
    // decimals. The callers use this to pick the zero section and to leave out the minus.
    bool IsZero() const { return whole.empty() && fraction.find_first_not_of('0') == std::string::npos; }
};

// Significant digits and the decimal exponent: |value| = 0.d1d2d3... * 10^pointPos.
void Significant(double value, int significant, std::string& digits, int& pointPos)
{
    value = std::fabs(value);
    // Zero has no first significant digit, so it is given as a single "0" standing left of the
    // point.
    if (value == 0.0) {
        digits.assign(1, '0');
        pointPos = 1;
        return;
    }
    char buf[64];
    // The precision counts the digits after the first, hence one less. With fifteen digits 1234.5
    // becomes "1.23450000000000e+03", so digits is 123450000000000 and pointPos is 3 + 1 = 4.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, significant - 1);
    const std::string text(buf, res.ptr);
    const auto e = text.find('e');
    digits.clear();
    for (std::size_t k = 0; k < e; ++k)
        if (text[k] >= '0' && text[k] <= '9')
            digits += text[k];
    pointPos = std::stoi(text.substr(e + 1)) + 1;
}

// The decimal number 0.<digits> * 10^pointPos rounded half away from zero to `decimals` places.
Digits RoundDigits(std::string digits, int pointPos, int decimals)
{
    // A negative position means zeros right after the point. They are written out so that the
    // point stands at the start: "123" with -2 becomes "00123" with 0, which is 0.00123.
    if (pointPos < 0) {
        digits.insert(0, std::size_t(-pointPos), '0');
        pointPos = 0;
    }
    // A point beyond the last digit needs zeros to reach it: "5" with position 3 becomes "500".
    if (std::size_t(pointPos) > digits.size())
        digits.append(std::size_t(pointPos) - digits.size(), '0');

    Digits out;
    std::string all = digits.substr(0, std::size_t(pointPos));
    std::string fraction = digits.substr(std::size_t(pointPos));
    bool roundUp = false;
    if (fraction.size() > std::size_t(decimals)) {
        // The first digit cut off is enough to decide, since a half always goes away from zero.
        // For a double the digits were already cut to the significant ones, so 1.005, stored
        // slightly below that, arrives as 1.00500000000000 and gives 1.01.
        roundUp = fraction[std::size_t(decimals)] >= '5';
        fraction.resize(std::size_t(decimals));
    } else {
        fraction.append(std::size_t(decimals) - fraction.size(), '0');
    }
    all += fraction;
    if (roundUp) {
        // Carries through the nines across the point. 9.995 with two decimals is "999" plus a
        // carry: the nines turn to "000" and a "1" goes in front, giving "1000".
        std::size_t k = all.size();
        while (k > 0 && all[k - 1] == '9')
            all[--k] = '0';
        if (k == 0)
            all.insert(all.begin(), '1');
        else
            ++all[k - 1];
    }
    // Counted from the right, because a carry may have added a digit: "1000" with two decimals
    // splits into "10" and "00".
    const std::size_t wholeLength = all.size() - std::size_t(decimals);
    out.whole = all.substr(0, wholeLength);
    out.fraction = all.substr(wholeLength);
    const auto firstNonZero = out.whole.find_first_not_of('0');
    // A whole part of zeros only ends up empty; whether a "0" is shown for it is left to the
    // picture.
    out.whole.erase(0, firstNonZero == std::string::npos ? out.whole.size() : firstNonZero);
    return out;
}

// The shift moves the point within the digits instead of multiplying the double, so a percentage
// brings in no new binary error: 0.256 with shift 2 and two decimals gives "25" and "60".
Digits MakeDigits(double value, int significant, int shift, int decimals)
{
    std::string digits;
    int pointPos = 0;
    Significant(value, significant, digits, pointPos);
    return RoundDigits(std::move(digits), pointPos + shift, decimals);
}

// The digits of |units| / 10^scale, every one of them, with the point moved `shift` places to the right,
// rounded as MakeDigits rounds.
Digits ExactDigits(int64_t units, int scale, int shift, int decimals)
{
    // Negated as unsigned, because the smallest int64_t has no positive counterpart of its own
    // type.
    const uint64_t size = units < 0 ? 0 - uint64_t(units) : uint64_t(units);
    std::string digits = std::to_string(size);
    // The point stands scale digits from the right: 12345 with scale 2 gives 5 - 2 = 3, thus
    // 123.45. For 5 with scale 2 it is -1, and RoundDigits fills in the zero of 0.05.
    const int pointPos = int(digits.size()) - scale + shift;
    return RoundDigits(std::move(digits), pointPos, decimals);
}

// The text of a number without a format (`CStr`).
QString GeneralNumber(double value, int significant)
{
    if (!std::isfinite(value))
        return QString::number(value);
    const QLocale l = Locale();
    std::string digits;
    int pointPos = 0;
    Significant(value, significant, digits, pointPos);
    // Zeros at the end are dropped here; those the whole part needs are put back below. Only zero
    // itself has no other digit, and it is shown without a sign even when it is negative.
    const auto lastNonZero = digits.find_last_not_of('0');
    if (lastNonZero == std::string::npos)
        return QStringLiteral("0");
    digits.resize(lastNonZero + 1);

    QString out;
    if (value < 0)
        out += QLatin1Char('-');
    const int exponent = pointPos - 1;
    // With fifteen digits, numbers from 0.00001 up to below 10^15 are written out; beyond these
    // limits the exponent form is used, with at least two exponent digits: 1E+15, 1E-06.
    if (exponent >= significant || exponent < -5) {
        out += QLatin1Char(digits[0]);
        if (digits.size() > 1)
            out += l.decimalPoint() + QString::fromLatin1(digits.substr(1));
        out += QLatin1String(exponent < 0 ? "E-" : "E+");
        out += QStringLiteral("%1").arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
        return out;
    }
    if (pointPos <= 0) {
        out += QLatin1Char('0') + l.decimalPoint() + QString(-pointPos, QLatin1Char('0')) + QString::fromLatin1(digits);
    } else if (std::size_t(pointPos) >= digits.size()) {
        // Puts back the zeros trimmed above: 1200 arrives as "12" with pointPos 4 and gets two of
        // them.
        out += QString::fromLatin1(digits) + QString(pointPos - int(digits.size()), QLatin1Char('0'));
    } else {
        out += QString::fromLatin1(digits.substr(0, std::size_t(pointPos))) + l.decimalPoint() +
               QString::fromLatin1(digits.substr(std::size_t(pointPos)));
    }
    return out;
}

// ---- Number pictures ----------------------------------------------------------------------------

struct Token {
    // Zero and Hash each hold the place of a digit and have no text of their own.
    enum Kind { Zero, Hash, Literal } kind;
    QString text;
};

// One part of a picture, ready to be applied. "#,##0.00" gives four whole placeholders, grouping,
// minWhole 1, and 2 for both decimal counts.
struct Section {
    std::vector<Token> whole;     // everything left of the decimal point
    std::vector<Token> fraction;  // everything right of it
    bool hasPoint = false;
    bool grouping = false;
    int shift = 0;     // powers of ten: +2 per "%", -3 per scaling comma
    int minWhole = 0;  // placeholders from the leftmost "0" to the point
    int maxDecimals = 0;
    int minDecimals = 0;  // up to the last "0" after the point
    bool empty = true;
};

// Splits a picture into its sections at ";" outside quotes.
QStringList SplitSections(const QString& picture)
{
    QStringList out;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture.at(i);
        // Quotes and backslashes are kept in the section text, since ParseSection needs them to
        // tell literals from placeholders. They only stop a ";" from splitting here.
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (!quoted && c == QLatin1Char('\\') && i + 1 < picture.size()) {
            current += c;
            current += picture.at(++i);
            continue;
        } else if (!quoted && c == QLatin1Char(';')) {
            out << current;
            current.clear();
            continue;
        }
        current += c;
    }
    // Added even when empty, so the list has at least one section. NumberPicture counts on that
    // when it takes section 0.
    out << current;
    return out;
}

Section ParseSection(const QString& text)
{
    Section s;
    s.empty = text.isEmpty();
    // Points to the side being filled and moves to the fraction at the first point.
    std::vector<Token>* part = &s.whole;
    // Commas of the whole-number part: the index of the token they stand before.
    std::vector<std::size_t> commas;
    // Neighbouring literals are joined into one token, so a run of text counts as one entry in the
    // part.
    auto literal = [&](const QString& t) {
        if (!part->empty() && part->back().kind == Token::Literal)
            part->back().text += t;
        else
            part->push_back({Token::Literal, t});
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            const qsizetype close = text.indexOf(QLatin1Char('"'), i + 1);
            // A quote that is never closed runs to the end of the picture.
            const qsizetype stop = close < 0 ? text.size() : close;
            literal(text.mid(i + 1, stop - i - 1));
            i = stop;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < text.size())
                literal(text.at(++i));
        } else if (c == QLatin1Char('0')) {
            part->push_back({Token::Zero, {}});
        } else if (c == QLatin1Char('#')) {
            // Only the first point splits the number; a later one, like a comma after the point,
            // falls through to the literals.
            part->push_back({Token::Hash, {}});
        } else if (c == QLatin1Char('.') && !s.hasPoint) {
            s.hasPoint = true;
            part = &s.fraction;
        } else if (c == QLatin1Char(',') && !s.hasPoint) {
            // What a comma means depends on the placeholders after it, so only its place is noted
            // until the whole text has been read.
            commas.push_back(s.whole.size());
        } else if (c == QLatin1Char('%')) {
            s.shift += 2;
            // The sign is shown where it stands, besides scaling the value by a hundred.
            literal(QStringLiteral("%"));
        } else {
            literal(c);
        }
    }

    // A comma with a digit placeholder after it (in the whole-number part) asks for grouping; one with
    // placeholders only before it divides by a thousand; one before every placeholder is shown as is.
    auto placeholder = [](const Token& t) { return t.kind != Token::Literal; };
    // The size of the part stands for "no placeholder found".
    std::size_t firstPlaceholder = s.whole.size();
    std::size_t lastPlaceholder = s.whole.size();
    for (std::size_t k = 0; k < s.whole.size(); ++k) {
        if (placeholder(s.whole[k])) {
            if (firstPlaceholder == s.whole.size())
                firstPlaceholder = k;
            lastPlaceholder = k;
        }
    }
    // Goes from the last comma to the first, so that inserting a literal does not move the places
    // still to be handled. In "#,##0" the comma stands before token 1, between placeholders 0 and
    // 3, and asks for grouping. In "0," it stands at 1, past the last placeholder 0, and takes
    // three from the shift.
    for (auto it = commas.rbegin(); it != commas.rend(); ++it) {
        const std::size_t at = *it;
        if (firstPlaceholder == s.whole.size() || at <= firstPlaceholder) {
            // Shown literally, before the token it stood before.
            s.whole.insert(s.whole.begin() + std::ptrdiff_t(at), Token{Token::Literal, QStringLiteral(",")});
        } else if (at <= lastPlaceholder) {
            s.grouping = true;
        } else {
            s.shift -= 3;
        }
    }

    // Every placeholder from the first "0" on forces a digit, a "#" among them included: "0##"
    // shows 5 as 005, while "##0" shows it as 5.
    bool seenZero = false;
    for (const Token& t : s.whole) {
        if (t.kind == Token::Zero)
            seenZero = true;
        if (seenZero && placeholder(t))
            ++s.minWhole;
    }
    for (const Token& t : s.fraction) {
        if (placeholder(t)) {
            ++s.maxDecimals;
            // Takes the count so far, so a "#" before a "0" is forced as well: "0.#0" has two
            // forced decimals, "0.0#" only one.
            if (t.kind == Token::Zero)
                s.minDecimals = s.maxDecimals;
        }
    }
    return s;
}

QString ApplySection(const Section& s, const Digits& d, const QLocale& l)
{
    // Whole-number part, filled from the right.
    std::string wholeDigits = d.whole;
    // Fills up to the forced digits. The whole part of 0.5 is empty, so "0.00" gets its "0" here,
    // and "#.00" shows nothing before the point.
    if (int(wholeDigits.size()) < s.minWhole)
        wholeDigits.insert(0, std::size_t(s.minWhole) - wholeDigits.size(), '0');
    const QString group = l.groupSeparator();
    std::size_t leftmost = s.whole.size();
    for (std::size_t k = 0; k < s.whole.size(); ++k)
        if (s.whole[k].kind != Token::Literal) {
            leftmost = k;
            break;
        }

    QStringList pieces;  // built right to left
    int remaining = int(wholeDigits.size());
    int placed = 0;
    // Takes the next count digits from the right end. placed counts across all calls, so
    // separators fall after every third digit whichever placeholder the digits belong to.
    auto place = [&](int count) {
        QString piece;
        for (int n = 0; n < count; ++n) {
            const char digit = wholeDigits[std::size_t(--remaining)];
            if (s.grouping && placed > 0 && placed % 3 == 0)
                piece.prepend(group);
            piece.prepend(QLatin1Char(digit));
            ++placed;
        }
        return piece;
    };
    // With no whole-number placeholder the whole part stands just before the point.
    if (leftmost == s.whole.size() && s.hasPoint)
        pieces.prepend(place(remaining));
    // Each placeholder takes one digit, and the leftmost takes all that remain, so a number longer
    // than its picture loses nothing: 12345 under "00-00" gives "123-45". A "#" with no digit left
    // adds nothing.
    for (std::size_t k = s.whole.size(); k-- > 0;) {
        const Token& t = s.whole[k];
        if (t.kind == Token::Literal)
            pieces.prepend(t.text);
        else
            pieces.prepend(place(k == leftmost ? remaining : (remaining > 0 ? 1 : 0)));
    }
    QString out = pieces.join(QString());

    // Decimal part, filled from the left; trailing zeros dropped right of the last "0".
    if (s.hasPoint) {
        std::string fraction = d.fraction;
        // Stops at the forced decimals: under "0.0#" the fraction "50" becomes "5" and 1.5 shows
        // as 1.5.
        while (int(fraction.size()) > s.minDecimals && fraction.back() == '0')
            fraction.pop_back();
        // The point is shown even when no decimal follows it, so 3 under "0.##" ends with the
        // point.
        out += l.decimalPoint();
        std::size_t next = 0;
        for (const Token& t : s.fraction) {
            if (t.kind == Token::Literal)
                out += t.text;
            else if (next < fraction.size())
                out += QLatin1Char(fraction[next++]);
        }
    }
    return out;
}

// A section that is nothing but digit placeholders (and the point), unscaled: the case of the amounts,
// formatted straight into a buffer.
bool IsPlain(const Section& s)
{
    auto placeholder = [](const Token& t) { return t.kind != Token::Literal; };
    // The limits of 30 keep the digits within the fixed buffers of PlainDigits and AppendPlain. A
    // section with neither point nor placeholder is left out, because it shows no digits.
    return s.shift == 0 && s.maxDecimals <= 30 && s.minWhole <= 30 && (s.hasPoint || !s.whole.empty()) &&
           std::all_of(s.whole.begin(), s.whole.end(), placeholder) &&
           std::all_of(s.fraction.begin(), s.fraction.end(), placeholder);
}

}  // namespace

// A number picture as it is applied: the named format or the sections, and the locale's signs.
struct NumberPicture::Compiled {
    // General and Currency have no sections. Fixed, Standard and Percent are stored as None with
    // the sections of the picture they stand for.
    enum class Named { None, General, Currency } named = Named::None;
    QLocale locale;
    std::vector<Section> sections;
    // Runs parallel to sections, one entry for each.
    std::vector<bool> plain;  // per section: IsPlain
    bool hasNegative = false;
    bool hasZero = false;
    // Kept beside the locale so that applying the picture to many values does not ask for them
    // each time.
    QString group, point, minus;
};

namespace {

// The digits of |value| as MakeDigits(value, 15, 0, decimals) gives them, into `all` (the whole part without
// leading zeros, then `decimals` digits): returns the length, and the count of whole digits in `whole`.
// `all` holds at least 360 characters; decimals is at most 30.
int PlainDigits(double value, int decimals, char* all, int& whole)
{
    // The sign is dropped here; the caller adds it.
    value = std::fabs(value);
    // An amount of whole cents, as most are: its cents are the digits. Close enough to a whole number of cents,
    // its fifteen digits cannot round to any other (below 10^12 they hold a third decimal at least).
    if (decimals == 2 && value < 1e12) {
        const double cents = value * 100;
        const double nearest = std::round(cents);
        // 1234.5 gives 123450 cents, hence the digits "123450" with four of them whole. An amount
        // such as 0.005 lies half a cent from the nearest and goes the long way below.
        if (std::fabs(cents - nearest) < 1e-3) {
            auto n = static_cast<unsigned long long>(nearest);
            char reversed[24];
            int length = 0;
            do {
                reversed[length++] = char('0' + n % 10);
                n /= 10;
            } while (n != 0);
            // At least two digits, so that the decimals are complete: 5 cents become "05" with no
            // whole digit.
            while (length < 2)
                reversed[length++] = '0';
            std::reverse_copy(reversed, reversed + length, all);
            whole = length - 2;
            return length;
        }
    }
    // Zero keeps this start value; any other value overwrites it with its fifteen digits.
    char significant[16] = {'0'};
    int count = 1;
    int point = 1;  // |value| = 0.d1d2... * 10^point
    if (value != 0) {
        char buf[40];
        const char* end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14).ptr;
        const char* e = std::find(static_cast<const char*>(buf), end, 'e');
        count = 0;
        for (const char* p = buf; p < e; ++p)
            if (*p >= '0' && *p <= '9')
                significant[count++] = *p;
        int exponent = 0;
        // The plus sign of the exponent is stepped over, since std::from_chars does not accept
        // one.
        std::from_chars(e + 1 < end && e[1] == '+' ? e + 2 : e + 1, end, exponent);
        point = exponent + 1;
    }
    const int lead = point < 0 ? -point : 0;  // zeros between the point and the first digit
    point = std::max(point, 0);
    // Reads the number as if it had endless zeros on both sides of its significant digits. For
    // 0.00123 point is -2, so lead is 2 and the positions read 0, 0, 1, 2, 3.
    auto digit = [&](int i) { return i >= lead && i - lead < count ? significant[i - lead] : '0'; };
    int length = point + decimals;
    for (int i = 0; i < length; ++i)
        all[i] = digit(i);
    // Looks at the first digit not kept. For 0.005 with two decimals that is the 5 after "00", so
    // the result is "01".
    if (digit(length) >= '5') {  // half away from zero
        int k = length;
        while (k > 0 && all[k - 1] == '9')
            all[--k] = '0';
        // Only nines, or no digits at all, so a new digit goes in front. 99.999 with two decimals
        // turns "9999" into "10000", and 0.5 without decimals turns an empty text into "1".
        if (k == 0) {
            std::copy_backward(all, all + length, all + length + 1);
            all[0] = '1';
            ++length;
        } else {
            ++all[k - 1];
        }
    }
    // Only whole digits are stripped; zeros among the decimals hold their places.
    int first = 0;
    while (first < length - decimals && all[first] == '0')
        ++first;
    if (first > 0) {
        std::copy(all + first, all + length, all);
        length -= first;
    }
    whole = length - decimals;
    return length;
}

void AppendPlain(QString& text, const NumberPicture::Compiled& c, const Section& s, const char* all, int whole,
                 int minDecimals, bool negative)
{
    // Room for the longest case: a double has at most 310 whole digits after rounding, with 103
    // separators of two characters, 30 decimals, and a point and a minus of two characters each,
    // 550 in all.
    char16_t out[720];
    int n = 0;
    auto put = [&](const QString& piece) {
        for (const QChar ch : piece)
            out[n++] = ch.unicode();
    };
    if (negative)
        put(c.minus);
    // Zeros in front up to the forced whole digits, as ApplySection fills them in.
    const int pad = std::max(0, s.minWhole - whole);
    const int digits = whole + pad;
    for (int i = 0; i < digits; ++i) {
        // Counts the digits still to come, so groups are measured from the point: with seven
        // digits separators go before the second and the fifth, as in 1,234,567.
        if (s.grouping && i > 0 && (digits - i) % 3 == 0)
            put(c.group);
        out[n++] = char16_t(i < pad ? '0' : all[i - pad]);
    }
    if (s.hasPoint) {
        put(c.point);
        int last = s.maxDecimals;
        // Trims from the right and never goes below the forced decimals.
        while (last > minDecimals && all[whole + last - 1] == '0')
            --last;
        for (int i = 0; i < last; ++i)
            out[n++] = char16_t(all[whole + i]);
    }
    text.append(QStringView(out, n));
}

}  // namespace

// Does the reading of a picture once, so that one object can be applied to many values. The locale
// is taken now, and the sections go on using it even if SetLocale is called later.
NumberPicture::NumberPicture(const QString& picture)
{
    auto compiled = std::make_shared<Compiled>();
    d_ = compiled;
    Compiled& c = *compiled;
    c.locale = Locale();
    c.group = c.locale.groupSeparator();
    c.point = c.locale.decimalPoint();
    c.minus = c.locale.negativeSign();
    const QString name = picture.trimmed();
    QString text = picture;
    // Names are compared without regard to case or surrounding blanks, and a blank picture counts
    // as General Number. Any other text is split as it stands, blanks included.
    if (name.isEmpty() || name.compare(QLatin1String("General Number"), Qt::CaseInsensitive) == 0)
        c.named = Compiled::Named::General;
    else if (name.compare(QLatin1String("Currency"), Qt::CaseInsensitive) == 0)
        c.named = Compiled::Named::Currency;
    else if (name.compare(QLatin1String("Fixed"), Qt::CaseInsensitive) == 0)
        text = QStringLiteral("0.00");
    else if (name.compare(QLatin1String("Standard"), Qt::CaseInsensitive) == 0)
        text = QStringLiteral("#,##0.00");
    else if (name.compare(QLatin1String("Percent"), Qt::CaseInsensitive) == 0)
        text = QStringLiteral("0.00%");
    if (c.named != Compiled::Named::None)
        return;
    // The signs fit the buffer of a plain section when they are short, as every locale's are.
    const bool shortSigns = c.group.size() <= 2 && c.point.size() <= 2 && c.minus.size() <= 2;
    for (const QString& t : SplitSections(text)) {
        c.sections.push_back(ParseSection(t));
        // A locale with longer signs takes the general path, where nothing has a fixed size.
        c.plain.push_back(shortSigns && IsPlain(c.sections.back()));
    }
    // An empty second section counts as none: under "0.00;" a negative number uses the first
    // section and gets a minus. The same goes for the third section and zero.
    c.hasNegative = c.sections.size() > 1 && !c.sections[1].empty;
    c.hasZero = c.sections.size() > 2 && !c.sections[2].empty;
}

QString NumberPicture::Apply(double value) const
{
    QString text;
    AppendTo(text, value);
    return text;
}

void NumberPicture::AppendTo(QString& text, double value) const
{
    constexpr int significant = 15;
    const Compiled& c = *d_;
    // Infinity and NaN have no decimal digits, so they must be dealt with before any rounding.
    if (!std::isfinite(value)) {
        text += c.locale.toString(value);
        return;
    }
    if (c.named == Compiled::Named::General) {
        text += GeneralNumber(value, significant);
        return;
    }
    if (c.named == Compiled::Named::Currency) {
        const Digits d = MakeDigits(value, significant, 0, 2);
        // Rounded by the rules of this code first and then read back, so that toCurrencyString
        // receives a value already at two decimals. The point is '.' because std::from_chars reads
        // it.
        const std::string plain = (d.whole.empty() ? std::string("0") : d.whole) + "." + d.fraction;
        double rounded = 0;
        std::from_chars(plain.data(), plain.data() + plain.size(), rounded);
        // The sign is put back only if something is left after rounding: -0.001 shows as plain
        // zero.
        text += c.locale.toCurrencyString(value < 0 && !d.IsZero() ? -rounded : rounded, QString(), 2);
        return;
    }

    const bool negative = value < 0;
    // A negative section replaces the minus: -5 under "0.00;(0.00)" shows as (5.00).
    const size_t which = negative && c.hasNegative ? 1 : 0;
    const Section& s = c.sections[which];
    const size_t zeroWhich = c.hasZero ? 2 : 0;
    if (c.plain[which]) {
        char all[400];
        int whole = 0;
        const int length = PlainDigits(value, s.maxDecimals, all, whole);
        // Judged after rounding. It also holds when there are no digits at all, as for 0.3 under
        // "#", because all_of is true for an empty range.
        const bool zero = std::all_of(all, all + length, [](char ch) { return ch == '0'; });
        if (!zero) {
            AppendPlain(text, c, s, all, whole, s.minDecimals, negative && !c.hasNegative);
            return;
        }
        // A value rounded to zero leaves its own section for the zero section, or for the first if
        // there is none, and loses its minus. When that section is not plain, the general path
        // below finishes the work.
        if (c.plain[zeroWhich]) {
            const Section& z = c.sections[zeroWhich];
            PlainDigits(0.0, z.maxDecimals, all, whole);
            AppendPlain(text, c, z, all, whole, z.minDecimals, false);
            return;
        }
    }

    auto digitsFor = [&](const Section& sec, double v) {
        return MakeDigits(v, significant, sec.shift, sec.maxDecimals);
    };
    auto zero = [&]() {
        const Section& z = c.sections[zeroWhich];
        return ApplySection(z, digitsFor(z, 0.0), c.locale);
    };
    // The shift belongs to the section: 0.001 is zero under "0.00" but shows as 0.10% under
    // "0.00%".
    const Digits d = digitsFor(s, value);
    if (d.IsZero()) {
        text += zero();
        return;
    }
    const QString shown = ApplySection(s, d, c.locale);
    text += negative && !c.hasNegative ? c.minus + shown : shown;
}

// Formats units / 10^scale from the integer itself, so digits beyond the fifteenth survive. Only
// Currency goes through a double.
QString NumberPicture::ApplyExact(int64_t units, int scale) const
{
    const Compiled& c = *d_;
    if (c.named == Compiled::Named::Currency)
        return Apply(double(units) / std::pow(10.0, scale));
    const bool negative = units < 0;
    if (c.named == Compiled::Named::General) {
        // Asks for as many decimals as the scale has, so nothing is rounded, and then drops the
        // zeros at the end: 1250 with scale 2 shows as 12.5 under a locale with a decimal point.
        Digits d = ExactDigits(units, scale, 0, std::max(scale, 0));
        while (!d.fraction.empty() && d.fraction.back() == '0')
            d.fraction.pop_back();
        QString out = negative ? c.minus : QString();
        out += d.whole.empty() ? QStringLiteral("0") : QString::fromLatin1(d.whole);
        if (!d.fraction.empty())
            out += c.point + QString::fromLatin1(d.fraction);
        return out;
    }
    const size_t which = negative && c.hasNegative ? 1 : 0;
    const Section& s = c.sections[which];
    const Digits d = ExactDigits(units, scale, s.shift, s.maxDecimals);
    if (d.IsZero()) {
        // The zero section may have another shift and another number of decimals than the section
        // that found the zero, so the digits are made anew.
        const Section& z = c.sections[c.hasZero ? 2 : 0];
        return ApplySection(z, ExactDigits(0, 0, z.shift, z.maxDecimals), c.locale);
    }
    const QString shown = ApplySection(s, d, c.locale);
    return negative && !c.hasNegative ? c.minus + shown : shown;
}

namespace {

// ---- Dates --------------------------------------------------------------------------------------

// The first character of a format that is neither a letter nor quoted: the locale's separator.
QString SeparatorOf(const QString& format, const QString& fallback)
{
    // Text in single quotes is literal in a locale format, and its signs are no separators.
    // "M/d/yy" gives "/", and "d. M. yyyy" gives ".".
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && !c.isLetter() && !c.isSpace())
            return QString(c);
    }
    return fallback;
}

// The locale's long time format without its time zone ("h:mm:ss AP t" -> "h:mm:ss AP").
QString LongTimeFormat(const QLocale& l)
{
    const QString format = l.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        out += c;
    }
    // Removing the zone letter leaves its blank behind, which simplified() takes away.
    return out.simplified();
}

QString ShortDateFormat(const QLocale& l)
{
    QString format = l.dateFormat(QLocale::ShortFormat);
    // Checked first, because replacing "yy" in a format that already has "yyyy" would double it.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QString TwoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString FormatDateTime(const QDate& date, const QTime& time, const QString& picture)
{
    const QLocale l = Locale();
    const QString name = picture.trimmed();
    const QDateTime both(date, time);
    // The named formats are complete in themselves; only a picture that is none of them is cut
    // into tokens.
    if (name.isEmpty() || name.compare(QLatin1String("General Date"), Qt::CaseInsensitive) == 0)
        return GeneralDate(both);
    if (name.compare(QLatin1String("Long Date"), Qt::CaseInsensitive) == 0)
        return LongDate(date);
    if (name.compare(QLatin1String("Short Date"), Qt::CaseInsensitive) == 0)
        return ShortDate(date);
    if (name.compare(QLatin1String("Long Time"), Qt::CaseInsensitive) == 0)
        return LongTime(time);
    if (name.compare(QLatin1String("Short Time"), Qt::CaseInsensitive) == 0)
        return TwoDigits(time.hour()) + SeparatorOf(l.timeFormat(QLocale::ShortFormat), QStringLiteral(":")) +
               TwoDigits(time.minute());

    // Tokens: a run of one letter (lower-cased), an AM/PM marker, or literal text.
    struct DateToken {
        QChar letter;  // 0 for literal and marker tokens
        int count = 0;
        QString text;  // literal text, or the marker as written
        bool marker = false;
    };
    // Collected in full before anything is written, because an AM/PM marker at the end changes
    // hours written before it, and an "m" has to look at the tokens on both sides.
    std::vector<DateToken> tokens;
    bool twelveHour = false;
    for (qsizetype i = 0; i < picture.size();) {
        const QChar c = picture.at(i);
        const QChar lower = c.toLower();
        const QStringView rest = QStringView(picture).mid(i);
        if (c == QLatin1Char('"')) {
            const qsizetype close = picture.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = close < 0 ? picture.size() : close;
            tokens.push_back({QChar(), 0, picture.mid(i + 1, stop - i - 1), false});
            i = stop + 1;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < picture.size())
                tokens.push_back({QChar(), 0, QString(picture.at(i + 1)), false});
            // Steps over the backslash and the character it protects. A backslash at the very end
            // puts i past the size and ends the loop.
            i += 2;
        } else if (rest.startsWith(QLatin1String("AM/PM"), Qt::CaseInsensitive) ||
                   rest.startsWith(QLatin1String("A/P"), Qt::CaseInsensitive)) {
            // The markers are tested before the letters, so that the "M" in them is not taken for
            // a month.
            const qsizetype length = rest.startsWith(QLatin1String("AM/PM"), Qt::CaseInsensitive) ? 5 : 3;
            tokens.push_back({QChar(), 0, picture.mid(i, length), true});
            twelveHour = true;
            i += length;
        } else if (rest.startsWith(QLatin1String("AMPM"), Qt::CaseInsensitive)) {
            // The empty text tells the output loop to use the locale's own words for morning and
            // afternoon.
            tokens.push_back({QChar(), 0, QString(), true});
            twelveHour = true;
            i += 4;
        } else if (QStringLiteral("dmyhnstwqc").contains(lower)) {
            qsizetype j = i;
            while (j < picture.size() && picture.at(j).toLower() == lower)
                ++j;
            // The length of the run picks the form: "d" is 5, "dd" is 05, "ddd" and "dddd" are
            // names of the day.
            tokens.push_back({lower, int(j - i), {}, false});
            i = j;
        } else if (c == QLatin1Char('/')) {
            tokens.push_back({QChar(), 0, SeparatorOf(l.dateFormat(QLocale::ShortFormat), QStringLiteral("/")), false});
            ++i;
        } else if (c == QLatin1Char(':')) {
            tokens.push_back({QChar(), 0, SeparatorOf(l.timeFormat(QLocale::ShortFormat), QStringLiteral(":")), false});
            ++i;
        } else {
            tokens.push_back({QChar(), 0, QString(c), false});
            ++i;
        }
    }

    // "m" and "mm" are minutes right after an hour or right before a second (literals between).
    auto neighbour = [&](std::size_t k, int step) -> QChar {
        // Passes over literals and markers to the next letter in the given direction, and gives a
        // null character at either end.
        for (std::ptrdiff_t j = std::ptrdiff_t(k) + step; j >= 0 && j < std::ptrdiff_t(tokens.size()); j += step)
            if (!tokens[std::size_t(j)].letter.isNull())
                return tokens[std::size_t(j)].letter;
        return QChar();
    };

    // Midnight and noon both show as 12, and 13 becomes 1.
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    const int hour = twelveHour ? hour12 : time.hour();
    const bool pm = time.hour() >= 12;
    QString out;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        const DateToken& t = tokens[k];
        if (t.marker) {
            if (t.text.isEmpty()) {
                out += pm ? l.pmText() : l.amText();
            } else {
                // "AM/PM" or "A/P" as written: the half of the text for the time of day, in its case.
                const qsizetype slash = t.text.indexOf(QLatin1Char('/'));
                out += pm ? t.text.mid(slash + 1) : t.text.left(slash);
            }
            continue;
        }
        if (t.letter.isNull()) {
            out += t.text;
            continue;
        }
        const int n = t.count;
        switch (t.letter.unicode()) {
        case 'd':
            if (n == 1)
                out += QString::number(date.day());
            else if (n == 2)
                out += TwoDigits(date.day());
            else if (n == 3)
                out += l.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (n == 4)
                out += l.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (n == 5)
                out += ShortDate(date);
            else
                out += LongDate(date);
            break;
        case 'm':
            // In "hh:mm" the letter before is an "h", so these are minutes; in "dd/mm/yyyy" the
            // neighbours are "d" and "y", so it is the month. Three or more letters always mean
            // the month.
            if (n <= 2 && (neighbour(k, -1) == QLatin1Char('h') || neighbour(k, 1) == QLatin1Char('s')))
                out += n == 1 ? QString::number(time.minute()) : TwoDigits(time.minute());
            else if (n == 1)
                out += QString::number(date.month());
            else if (n == 2)
                out += TwoDigits(date.month());
            else if (n == 3)
                out += l.monthName(date.month(), QLocale::ShortFormat);
            else
                out += l.monthName(date.month(), QLocale::LongFormat);
            break;
        case 'y':
            if (n == 1)
                out += QString::number(date.dayOfYear());
            else if (n <= 3)
                out += TwoDigits(date.year() % 100);
            else
                out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            break;
        case 'h': out += n == 1 ? QString::number(hour) : TwoDigits(hour); break;
        case 'n': out += n == 1 ? QString::number(time.minute()) : TwoDigits(time.minute()); break;
        case 's': out += n == 1 ? QString::number(time.second()) : TwoDigits(time.second()); break;
        case 't': out += n >= 5 ? LongTime(time) : QString(n, QLatin1Char('t')); break;
        // Qt counts Monday as 1 and Sunday as 7; the remainder turns this into Sunday 1 to
        // Saturday 7. Two or more letters give the ISO week number.
        case 'w': out += n == 1 ? QString::number(date.dayOfWeek() % 7 + 1) : QString::number(date.weekNumber()); break;
        // Whole-number division: March gives 5 / 3 = 1, April gives 6 / 3 = 2.
        case 'q': out += QString::number((date.month() + 2) / 3); break;
        case 'c': out += GeneralDate(both); break;
        default: break;
        }
    }
    return out;
}

// True when the picture has a digit placeholder outside quotes, or is a named number format.
bool IsNumberPicture(const QString& picture)
{
    static const QStringList names = {QStringLiteral("General Number"), QStringLiteral("Fixed"),
                                      QStringLiteral("Standard"), QStringLiteral("Percent"),
                                      QStringLiteral("Currency")};
    if (names.contains(picture.trimmed(), Qt::CaseInsensitive))
        return true;
    // Quoted and escaped digits are literals and do not count. A date picture such as "dd/mm/yyyy"
    // has neither "0" nor "#" and is told apart by that.
    bool quoted = false;
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('\\'))
            ++i;
        else if (!quoted && (c == QLatin1Char('0') || c == QLatin1Char('#')))
            return true;
    }
    return false;
}

std::optional<QDate> ReadDate(const QString& input)
{
    const QLocale l = Locale();
    const QString text = input.simplified();
    if (text.isEmpty())
        return std::nullopt;

    // Day and month with one or two digits; two-digit years in the window 1930 to 2029.
    QString shortFormat = l.dateFormat(QLocale::ShortFormat);
    // Matches exactly two letters, so the day names "ddd" and "dddd" are left alone; the same
    // holds for the month.
    static const QRegularExpression twoDay(QStringLiteral("(?<!d)dd(?!d)"));
    static const QRegularExpression twoMonth(QStringLiteral("(?<!M)MM(?!M)"));
    shortFormat.replace(twoDay, QStringLiteral("d")).replace(twoMonth, QStringLiteral("M"));
    QString fourDigits = shortFormat;
    if (!fourDigits.contains(QLatin1String("yyyy")))
        fourDigits.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    // Made from the four-digit form, so both forms exist whichever of them the locale uses.
    QString twoDigits = fourDigits;
    twoDigits.replace(QLatin1String("yyyy"), QLatin1String("yy"));
    const QStringList times = {LongTimeFormat(l), l.timeFormat(QLocale::ShortFormat), QStringLiteral("H:mm:ss"),
                               QStringLiteral("H:mm")};

    auto tryFormat = [&](const QString& format, bool twoDigitYear) -> std::optional<QDate> {
        const QDate d = l.toDate(text, format);
        // Qt places a two-digit year in the 1900s. Years before 1930 move on by a hundred: "29"
        // becomes 2029, while "30" stays 1930.
        if (d.isValid())
            return twoDigitYear && d.year() < 1930 ? d.addYears(100) : d;
        // A time of day may follow the date.
        for (const QString& t : times) {
            const QDateTime dt = l.toDateTime(text, format + QLatin1Char(' ') + t);
            // The time only has to be readable; just the date is returned.
            if (dt.isValid())
                return twoDigitYear && dt.date().year() < 1930 ? dt.date().addYears(100) : dt.date();
        }
        return std::nullopt;
    };
    // The order decides what an ambiguous text means: the locale's short form comes first, with
    // four and then with two year digits, then the long form, and the ISO form last.
    if (auto d = tryFormat(fourDigits, false))
        return d;
    if (auto d = tryFormat(twoDigits, true))
        return d;
    if (auto d = tryFormat(l.dateFormat(QLocale::LongFormat), false))
        return d;
    if (auto d = tryFormat(QStringLiteral("yyyy-MM-dd"), false))
        return d;
    return std::nullopt;
}

}  // namespace

QLocale Locale()
{
    return LocaleOverride().value_or(QLocale());
}
void SetLocale(const QLocale& locale)
{
    LocaleOverride() = locale;
}
void ResetLocale()
{
    LocaleOverride().reset();
}

bool IsNumeric(const QString& text)
{
    return Parse(text).has_value();
}

std::optional<double> NumberIn(const QString& text)
{
    const auto parsed = Parse(text);
    return parsed ? ValueInRange(*parsed) : std::nullopt;
}

// Raises error 13 for a text that is no number and errOverflow for one too large. IsNumeric
// answers true for "1e400", so this call can still raise after it.
double ToDouble(const QString& text)
{
    const auto parsed = Parse(text);
    if (!parsed)
        Raise(kTypeMismatch);
    return ParsedValue(*parsed);
}

int16_t CInt(const QString& text)
{
    return CInt(ToDouble(text));
}

int16_t CInt(double value)
{
    if (!std::isfinite(value))
        Raise(errOverflow);
    double whole = std::floor(value);
    const double rest = value - whole;
    // A half goes to the even neighbour, unlike in the pictures: 2.5 gives 2 and 3.5 gives 4. For
    // -2.5 the floor is -3, which is odd, so the result is -2.
    if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    // Checked after rounding: 32767.4 still fits, while 32767.5 becomes 32768 and overflows.
    if (whole < -32768.0 || whole > 32767.0)
        Raise(errOverflow);
    return static_cast<int16_t>(whole);
}

QString CStr(double value)
{
    return GeneralNumber(value, 15);
}

QString Format(double value, const QString& picture)
{
    return NumberPicture(picture).Apply(value);
}

QString AmountText(double value)
{
    return NumberPicture(kAmountPicture).Apply(value);
}

std::optional<int64_t> AmountCents(double amount)
{
    if (!(std::abs(amount) < kAmountLimit))
        return std::nullopt;  // also no number at all
    // The step that shows an amount in a cell: fifteen significant digits, then halves of a cent away from zero.
    char all[400];
    int whole = 0;
    const int length = PlainDigits(amount, 2, all, whole);
    int64_t cents = 0;
    // The two decimals follow the whole digits directly, so all of them read together are the
    // cents: 12.345 gives "1235" and thus 1235.
    for (int i = 0; i < length; ++i)
        cents = cents * 10 + (all[i] - '0');
    if (cents >= kAmountLimitCents)
        return std::nullopt;  // 9,999,999,999,999.996 shows as 10^13
    return amount < 0 ? -cents : cents;
}

bool ShowsAsAmount(double amount)
{
    if (std::abs(amount) < kAmountLimit - 1)
        return true;  // no rounding where it is shown takes it to the limit
    // Close to the limit only the rounding itself can tell. NaN fails the comparison above,
    // arrives here and is refused.
    return AmountCents(amount).has_value();
}

QString Format(const QDate& value, const QString& picture)
{
    if (!value.isValid())
        return {};
    // A date alone is taken at midnight, which General Date then leaves out.
    return FormatDateTime(value, QTime(0, 0), picture);
}

QString Format(const QDateTime& value, const QString& picture)
{
    if (!value.isValid())
        return {};
    return FormatDateTime(value.date(), value.time(), picture);
}

QString FormatValue(const QVariant& value, const QString& picture)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Float:
    case QMetaType::Double: return Format(value.toDouble(), picture);
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    // Integers keep every digit this way; through a double, those beyond the fifteenth would be
    // lost.
    case QMetaType::UChar: return NumberPicture(picture).ApplyExact(value.toLongLong(), 0);
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // ApplyExact takes a signed value, so the upper half of the unsigned range goes through a
        // double.
        if (value.toULongLong() <= uint64_t(std::numeric_limits<int64_t>::max()))
            return NumberPicture(picture).ApplyExact(value.toLongLong(), 0);
        return Format(value.toDouble(), picture);
    case QMetaType::QDate: return Format(value.toDate(), picture);
    case QMetaType::QDateTime: return Format(value.toDateTime(), picture);
    case QMetaType::QTime:
        return picture.trimmed().isEmpty() ? LongTime(value.toTime())
                                           : FormatDateTime(QDate(1899, 12, 30), value.toTime(), picture);
    default: break;
    }
    const QString text = value.toString();
    if (!picture.trimmed().isEmpty()) {
        if (IsNumberPicture(picture) && IsNumeric(text))
            return Format(ToDouble(text), picture);
        if (!IsNumberPicture(picture)) {
            if (const auto d = ReadDate(text))
                return Format(*d, picture);
        }
    }
    return text;
}

bool InDateRange(const QDate& date)
{
    return date.isValid() && date >= kFirstDate && date <= kLastDate;
}

QString ShortDate(const QDate& date)
{
    if (!date.isValid())
        return {};
    const QLocale l = Locale();
    return l.toString(date, ShortDateFormat(l));
}

QString LongDate(const QDate& date)
{
    if (!date.isValid())
        return {};
    return Locale().toString(date, QLocale::LongFormat);
}

QString LongTime(const QTime& time)
{
    if (!time.isValid())
        return {};
    const QLocale l = Locale();
    return l.toString(time, LongTimeFormat(l));
}

QString GeneralDate(const QDateTime& value)
{
    if (!value.isValid())
        return {};
    const QTime t = value.time();
    // Fractions of a second are not looked at, so half a second past midnight still shows the date
    // alone.
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0)
        return ShortDate(value.date());
    return ShortDate(value.date()) + QLatin1Char(' ') + LongTime(t);
}

// Raises error 13 where IsDate answers false, since both rest on ReadDate. A time of day in the
// text is accepted and dropped.
QDate CDate(const QString& text)
{
    const auto d = ReadDate(text);
    if (!d)
        Raise(kTypeMismatch);
    return *d;
}

bool IsDate(const QString& text)
{
    return ReadDate(text).has_value();
}

}  // namespace rt
