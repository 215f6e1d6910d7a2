#pragma once
// The field sets the add and update forms have in common: the item fields (locomotives, rolling stock
// and full sets), the track fields and the accessory fields. Each set has its captions, its checks and
// its gathering of the typed values into the engine's lists; a form keeps its own layout, its own
// order of steps and whatever else differs.
#include "FormKit.h"
#include "FormConventions.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <optional>
#include <vector>

namespace formkit {

// An amount as typed, rounded to two decimals (half away from zero): "" gives 0; raises 6 when out of
// range, 13 when no number.
double RoundedAmount(const QString& text);

// The controls of the item forms (locomotives, rolling stock, full sets), add and update alike. The
// fields, in tab order: cboBox(0) txtBox(0) cboBox(1) txtBox(1) cboBox(2) cboBox(3) txtBox(2..5) datBox
// cboBox(4) optBox(0..1) rtbox; lblData(k) are their captions, Label25 the title, imgBox the picture.
struct ItemFields {
    std::array<QComboBox*, 5> cboBox{};
    std::array<QLineEdit*, 6> txtBox{};
    std::array<QLabel*, 14> lblData{};
    std::array<QRadioButton*, 2> optBox{};
    QDateEdit* datBox = nullptr;
    QTextEdit* rtbox = nullptr;
    QLabel* Label25 = nullptr;
    QLabel* imgBox = nullptr;
    CaptionHighlighter* highlighter = nullptr;
};
// lblData(k)'s caption; 2 and 3 are the kind's type and number captions.
QString ItemCaption(int k, const QString& typeCaption, const QString& numberCaption);
// The highlighter of the captions: which caption each field lights up (the two options share one),
// and the Enter moves of the text boxes; `selectMiddle` selects the whole text of the successors of
// txtBox(2..4).
CaptionHighlighter* ItemHighlighter(QObject* form, const ItemFields& f, bool selectMiddle);
// The checks from the manufacturer to the current value, in order.
std::vector<Check> ItemFieldChecks(const ItemFields& f, const QString& typeMissing, const QString& numberMissing);
// strText(1..11) from the fields: texts, notes, condition and "YES"/"NO" for the box; a field that still
// shows what the stored row gave it is passed as the null text (Typed, ShowsStoredChoice).
void GatherItemText(const ItemFields& f, QStringList& strText);
// sngMoney(0..1): the original cost and current value, rounded.
void GatherItemMoney(const ItemFields& f, std::vector<double>& sngMoney);
// An update's amount: none while the box still shows the amount the stored row gave it, which leaves the
// stored amount exactly as it is, every decimal of it (rt::SetStoredText); otherwise `read` of its text.
std::optional<double> TypedAmount(const QLineEdit* box, double (*read)(const QString&));
// sngMoney(0..1) of an update: the original cost and current value, each a TypedAmount, rounded.
void GatherItemMoney(const ItemFields& f, std::vector<std::optional<double>>& sngMoney);

// The track forms' checks, in order.
std::vector<Check> TrackChecks(const std::array<QComboBox*, 3>& cboBox, const std::array<QLineEdit*, 6>& txtBox,
                               QDateEdit* datBox);
// strText(0..4): manufacturer, gauge, type, accquired from, condition (Typed).
void GatherTrackText(const std::array<QComboBox*, 3>& cboBox, const std::array<QLineEdit*, 6>& txtBox,
                     QStringList& strText);

// The accessory forms' checks, in order.
std::vector<Check> AccessoryChecks(const std::array<QComboBox*, 2>& cboBox, const std::array<QLineEdit*, 5>& txtBox,
                                   QDateEdit* datBox, const std::array<QRadioButton*, 2>& optBox);
// "YES" or "NO" into `answer` as an option is chosen; with neither it stays as it is; the null text while the
// options show the stored row's choice.
void GatherBoxAnswer(const std::array<QRadioButton*, 2>& optBox, QString& answer);

}  // namespace formkit
