// The field sets of the add and update forms: captions, checks and gathering of the typed values.
#include "FieldSets.h"

#include "rt/controls.h"
#include "rt/format.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextEdit>

namespace formkit {

namespace {
// Read by the same k as lblData, so an entry moved here must move in ItemHighlighter's table too.
// Entries 2 and 3 are blank because they differ by kind of item and come from ItemCaption's
// arguments.
const char* const kItemCaptions[14] = {"Manufacturer",
                                       "Rail Line",
                                       "",
                                       "",
                                       "Gauge / Scale",
                                       "Minimum Curve",
                                       "Color",
                                       "Accquired From",
                                       "Original Cost",
                                       "Current Value",
                                       "Date Accquired",
                                       "Condition",
                                       "Box Included",
                                       "Notes"};
}  // namespace

double RoundedAmount(const QString& text)
{
    if (text.isEmpty())
        return 0.0;
    // Rounded as the decimal number it is: the nearest double to the amount shown with two decimals.
    return rt::ToDouble(rt::AmountText(rt::ToDouble(text)));
}

// k must lie in 0 to 13, as the table is read without a range test. Only 2 and 3 use the two
// arguments.
QString ItemCaption(int k, const QString& typeCaption, const QString& numberCaption)
{
    if (k == 2)
        return typeCaption;
    if (k == 3)
        return numberCaption;
    return QString::fromLatin1(kItemCaptions[k]);
}

// Builds both tables from the controls in f. The controls must exist by now, since the highlighter
// installs its event filter on each of them without a null test.
CaptionHighlighter* ItemHighlighter(QObject* form, const ItemFields& f, bool selectMiddle)
{
    const auto& cbo = f.cboBox;
    const auto& txt = f.txtBox;
    // Each pair is a control and its index in lblData. The indexes follow the tab order and not
    // the array positions: cboBox[4] lights caption 11 because the date picker, at 10, comes
    // before it.
    const QVector<CaptionHighlighter::Field> fields = {{cbo[0], 0},       {txt[0], 1},       {cbo[1], 2},
                                                       {txt[1], 3},       {cbo[2], 4},       {cbo[3], 5},
                                                       {txt[2], 6},       {txt[3], 7},       {txt[4], 8},
                                                       {txt[5], 9},       {f.datBox, 10},    {cbo[4], 11},
                                                       {f.optBox[0], 12}, {f.optBox[1], 12}, {f.rtbox, 13}};
    // Only text boxes start a move. The flag is false where the successor is a combo box or the
    // date picker, because KeyPress selects text in a QLineEdit only.
    const QVector<CaptionHighlighter::EnterMove> moves = {
        {txt[0], cbo[1], false},        {txt[1], cbo[2], false},        {txt[2], txt[3], selectMiddle},
        {txt[3], txt[4], selectMiddle}, {txt[4], txt[5], selectMiddle}, {txt[5], f.datBox, false}};
    // The form is the parent, so Qt deletes the highlighter along with it.
    return new CaptionHighlighter(form, QVector<QLabel*>(f.lblData.begin(), f.lblData.end()), fields, moves);
}

// Each check holds pointers to its box and reads it when RunChecks calls it, so the list may be
// built before anything is typed. RunChecks stops at the first failure, so the order here decides
// which message appears. For an amount, "abc" is caught by IsNotANumber, while a number that is
// too large passes that and is caught by IsNoAmount. Date, condition and box choice are not tested
// here.
std::vector<Check> ItemFieldChecks(const ItemFields& f, const QString& typeMissing, const QString& numberMissing)
{
    const auto critical = rt::Icon::Critical;
    const auto exclamation = rt::Icon::Exclamation;
    const auto& cbo = f.cboBox;
    const auto& txt = f.txtBox;
    return {
        {IsEmpty(cbo[0]), QStringLiteral("Manufacturer is missing! "), FocusOn(cbo[0]), critical},
        {IsEmpty(txt[0]), QStringLiteral("Rail Line is missing! "), FocusOn(txt[0]), critical},
        {IsEmpty(cbo[1]), typeMissing, FocusOn(cbo[1]), critical},
        {IsEmpty(txt[1]), numberMissing, FocusOn(txt[1]), critical},
        {IsEmpty(cbo[2]), QStringLiteral("Gauge is missing! "), FocusOn(cbo[2]), critical},
        {IsEmpty(cbo[3]), QStringLiteral("Minimum Curve is missing! "), FocusOn(cbo[3]), critical},
        {IsEmpty(txt[2]), QStringLiteral("Color is missing! "), FocusOn(txt[2]), critical},
        {IsEmpty(txt[3]), QStringLiteral("Accquired From is missing! "), FocusOn(txt[3]), critical},
        {IsNotANumber(txt[4]), AmountMessage(QStringLiteral("Original Cost")), SelectAllOf(txt[4]), exclamation},
        {IsNoAmount(txt[4]), AmountRangeMessage(QStringLiteral("Original Cost")), SelectAllOf(txt[4]), exclamation},
        {IsNotANumber(txt[5]), AmountMessage(QStringLiteral("Current Value")), SelectAllOf(txt[5]), exclamation},
        {IsNoAmount(txt[5]), AmountRangeMessage(QStringLiteral("Current Value")), SelectAllOf(txt[5]), exclamation},
    };
}

// Writes by index and does not grow the list, so strText needs at least 12 entries on entry. Entry
// 0 is left as the caller set it.
void GatherItemText(const ItemFields& f, QStringList& strText)
{
    strText[1] = Typed(f.cboBox[0]);
    strText[2] = Typed(f.txtBox[0]);
    strText[3] = Typed(f.cboBox[1]);
    strText[4] = Typed(f.txtBox[1]);
    strText[5] = Typed(f.cboBox[2]);
    strText[6] = Typed(f.cboBox[3]);
    strText[7] = Typed(f.txtBox[2]);
    strText[8] = Typed(f.txtBox[3]);
    strText[9] = Typed(f.rtbox);
    strText[10] = Typed(f.cboBox[4]);
    // Null tells the engine to keep the stored value. Where RememberStoredChoice was not called,
    // this test is false and "YES" or "NO" is passed.
    if (ShowsStoredChoice(f.optBox))
        strText[11] = QString();
    else
        strText[11] = f.optBox[0]->isChecked() ? QStringLiteral("YES") : QStringLiteral("NO");
}

// This overload writes both amounts each time, an empty box as 0. The vector must already have two
// entries.
void GatherItemMoney(const ItemFields& f, std::vector<double>& sngMoney)
{
    sngMoney[0] = RoundedAmount(f.txtBox[4]->text());
    sngMoney[1] = RoundedAmount(f.txtBox[5]->text());
}

// Reading an untouched box would replace the stored amount with the one shown: 12.345 shown as
// 12.35 would be saved as 12.35. Returning no value avoids that. The caller picks the conversion
// through `read`, whose failures pass through.
std::optional<double> TypedAmount(const QLineEdit* box, double (*read)(const QString&))
{
    if (rt::ShowsStoredText(box))
        return std::nullopt;
    return read(box->text());
}

// The element type of the vector selects this overload, in which either amount may be left out
// independently of the other. It too needs two entries beforehand.
void GatherItemMoney(const ItemFields& f, std::vector<std::optional<double>>& sngMoney)
{
    sngMoney[0] = TypedAmount(f.txtBox[4], RoundedAmount);
    sngMoney[1] = TypedAmount(f.txtBox[5], RoundedAmount);
}

// No icon is given, so these checks take the one Check has by default. Length and pieces are
// tested only for being numbers, the two money fields for their range as well. The range test
// comes after the number test, so a box gets the message that fits its fault.
std::vector<Check> TrackChecks(const std::array<QComboBox*, 3>& cboBox, const std::array<QLineEdit*, 6>& txtBox,
                               QDateEdit* datBox)
{
    return {
        {IsEmpty(cboBox[0]), QStringLiteral("Manufacturer's name is missing! "), FocusOn(cboBox[0])},
        {IsEmpty(cboBox[1]), QStringLiteral("Track Size/Gauge is missing! "), FocusOn(cboBox[1])},
        {IsEmpty(txtBox[0]), QStringLiteral("Track Type is missing! "), FocusOn(txtBox[0])},
        {IsNotANumber(txtBox[1]), QStringLiteral("Length is missing or contains invalid characters! "),
         SelectAllOf(txtBox[1])},
        {IsNotANumber(txtBox[2]), QStringLiteral("Pieces is missing or contains invalid characters! "),
         SelectAllOf(txtBox[2])},
        {IsEmpty(txtBox[3]), QStringLiteral("Accquired From is missing! "), FocusOn(txtBox[3])},
        {IsNotANumber(txtBox[4]), AmountMessage(QStringLiteral("Original Cost")), SelectAllOf(txtBox[4])},
        {IsNoAmount(txtBox[4]), AmountRangeMessage(QStringLiteral("Original Cost")), SelectAllOf(txtBox[4])},
        {IsNotANumber(txtBox[5]), AmountMessage(QStringLiteral("Current Value")), SelectAllOf(txtBox[5])},
        {IsNoAmount(txtBox[5]), AmountRangeMessage(QStringLiteral("Current Value")), SelectAllOf(txtBox[5])},
        {IsAfterToday(datBox), QStringLiteral("Date accquired can't be later than the current date! "),
         FocusOn(datBox)},
        {IsEmpty(cboBox[2]), QStringLiteral("Condition is missing! "), FocusOn(cboBox[2])},
    };
}

// Takes only the text fields, so txtBox jumps from 0 to 3. Length, pieces, the amounts and the
// date are not gathered here. strText needs five entries beforehand.
void GatherTrackText(const std::array<QComboBox*, 3>& cboBox, const std::array<QLineEdit*, 6>& txtBox,
                     QStringList& strText)
{
    strText[0] = Typed(cboBox[0]);
    strText[1] = Typed(cboBox[1]);
    strText[2] = Typed(txtBox[0]);
    strText[3] = Typed(txtBox[3]);
    strText[4] = Typed(cboBox[2]);
}

// Follows the same pattern as TrackChecks and adds the box choice at the end. That check leaves
// the focus where it is, through FocusStays.
std::vector<Check> AccessoryChecks(const std::array<QComboBox*, 2>& cboBox, const std::array<QLineEdit*, 5>& txtBox,
                                   QDateEdit* datBox, const std::array<QRadioButton*, 2>& optBox)
{
    return {
        {IsEmpty(txtBox[0]), QStringLiteral("Accessory Name is missing! "), FocusOn(txtBox[0])},
        {IsEmpty(txtBox[1]), QStringLiteral("Manufacturer's Name is missing! "), FocusOn(txtBox[1])},
        {IsEmpty(cboBox[0]), QStringLiteral("Scale/Gauge is missing! "), FocusOn(cboBox[0])},
        {IsEmpty(txtBox[2]), QStringLiteral("Accquired From Name is missing! "), FocusOn(txtBox[2])},
        {IsNotANumber(txtBox[3]), AmountMessage(QStringLiteral("Original Cost")), SelectAllOf(txtBox[3])},
        {IsNoAmount(txtBox[3]), AmountRangeMessage(QStringLiteral("Original Cost")), SelectAllOf(txtBox[3])},
        {IsNotANumber(txtBox[4]), AmountMessage(QStringLiteral("Current Value")), SelectAllOf(txtBox[4])},
        {IsNoAmount(txtBox[4]), AmountRangeMessage(QStringLiteral("Current Value")), SelectAllOf(txtBox[4])},
        {IsAfterToday(datBox), QStringLiteral("Date Accquired can't be later than the current date! "),
         FocusOn(datBox)},
        {IsEmpty(cboBox[1]), QStringLiteral("Condition is missing! "), FocusOn(cboBox[1])},
        {NeitherChosen(optBox), QStringLiteral("Select if box is included! "), FocusStays()},
    };
}

// `answer` goes in as well as out: its value on entry survives when neither option is chosen and
// no such state was remembered.
void GatherBoxAnswer(const std::array<QRadioButton*, 2>& optBox, QString& answer)
{
    // Must come before the two tests below, which would otherwise pass an unchanged choice on as a
    // new "YES" or "NO".
    if (ShowsStoredChoice(optBox)) {
        answer = QString();
        return;
    }
    // Two separate tests and no else, so that an unanswered pair does not turn into "NO".
    if (optBox[0]->isChecked())
        answer = QStringLiteral("YES");
    if (optBox[1]->isChecked())
        answer = QStringLiteral("NO");
}

}  // namespace formkit
