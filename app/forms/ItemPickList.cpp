// The item pick list of the update and delete forms: its rows and their sort keys, the list control,
// loading, sorting and picking.
#include "ItemPickList.h"

#include "FormConventions.h"
#include "modGlobal.h"
#include "rt/errors.h"
#include "rt/events.h"
#include "rt/format.h"
#include "rt/forms.h"

#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMetaType>
#include <QMouseEvent>
#include <QSet>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace picklist {

namespace {
// The list control's error for a key that is already the key of another row.
constexpr int32_t kKeyNotUnique = 35602;

// Sort keys of the cells that hold no value: an empty cell before every value, a text that is no value
// right after it.
constexpr double kEmptyKey = -std::numeric_limits<double>::infinity();
constexpr double kNoValueKey = std::numeric_limits<double>::lowest();

Qt::Alignment ToQt(Align align)
{
    switch (align) {
    case Align::Centre: return Qt::AlignHCenter | Qt::AlignVCenter;
    case Align::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case Align::Left: break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

bool Is(const QString& field, const char* name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool IsMoney(const QString& field)
{
    return Is(field, "OriginalCost") || Is(field, "CurrentValue");
}

// The fields that sort by value: amounts, the date acquired, track length and pieces.
bool SortsByValue(const QString& field)
{
    return IsMoney(field) || Is(field, "DateAccquired") || Is(field, "TrackLength") || Is(field, "TrackPieces");
}

// The value a cell sorts by: a number as it is, a date by its day (and time of day).
double SortKey(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return kEmptyKey;
    switch (value.typeId()) {
    case QMetaType::QDate: return double(value.toDate().toJulianDay());
    case QMetaType::QDateTime: {
        const QDateTime when = value.toDateTime();
        return double(when.date().toJulianDay()) + when.time().msecsSinceStartOfDay() / 86400000.0;
    }
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong: {
        const double number = value.toDouble();
        return std::isnan(number) ? kNoValueKey : number;
    }
    default: break;
    }
    // A text where a value belongs: the value it reads as, if any.
    const QString text = value.toString();
    if (text.isEmpty())
        return kEmptyKey;
    if (rt::IsNumeric(text)) {
        try {
            return rt::ToDouble(text);
        } catch (const rt::RuntimeError&) {
            return kNoValueKey;  // beyond the range of a number
        }
    }
    if (rt::IsDate(text))
        return double(rt::CDate(text).toJulianDay());
    return kNoValueKey;
}

const QString kAmountPicture = QStringLiteral("###,#0.#0");

// The amount picture "###,#0.#0" applied to the decimal number a single-precision amount holds, as
// rt::Format applies it to rt::DecimalOf(amount) (rounded half away from zero to two decimals, the whole
// part grouped by thousands, the locale's separators), without reading the picture again for every cell.
// The whole amount shows, so that an update form copying the cell stores what was stored (150000.25 is
// not shown, and then saved, as 150,000.20).
class AmountFormat {
public:
    AmountFormat()
        : group_(rt::Locale().groupSeparator()),
          point_(rt::Locale().decimalPoint()),
          minus_(rt::Locale().negativeSign())
    {
    }

    void Append(QString& text, float amount) const
    {
        const double value = amount;
        if (!std::isfinite(value)) {
            text += rt::Format(amount, kAmountPicture);
            return;
        }
        // The digits of the shortest decimal that reads back as the amount, and where the point stands:
        // |value| = 0.d1d2... * 10^point.
        char significant[16] = {'0'};
        int count = 1;
        int point = 1;
        if (value != 0) {
            char buf[32];
            const char* end =
                std::to_chars(buf, buf + sizeof buf, std::fabs(amount), std::chars_format::scientific).ptr;
            const char* e = std::find(static_cast<const char*>(buf), end, 'e');
            count = 0;
            for (const char* p = buf; p < e && count < 15; ++p)
                if (*p >= '0' && *p <= '9')
                    significant[count++] = *p;
            int exponent = 0;
            std::from_chars(e + 1 < end && e[1] == '+' ? e + 2 : e + 1, end, exponent);
            point = exponent + 1;
        }
        const int lead = point < 0 ? -point : 0;  // zeros between the point and the first digit
        point = std::max(point, 0);
        auto digit = [&](int i) { return i >= lead && i - lead < count ? significant[i - lead] : '0'; };
        // The whole part and two decimals, the third rounding half away from zero.
        char all[64];
        int length = point + 2;
        for (int i = 0; i < length; ++i)
            all[i] = digit(i);
        if (digit(length) >= '5') {
            int k = length;
            while (k > 0 && all[k - 1] == '9')
                all[--k] = '0';
            if (k == 0) {
                std::copy_backward(all, all + length, all + length + 1);
                all[0] = '1';
                ++length;
            } else {
                ++all[k - 1];
            }
        }
        int first = 0;  // the whole part without its leading zeros
        while (first < length - 2 && all[first] == '0')
            ++first;
        const int wholeDigits = length - 2 - first;
        const bool zero = wholeDigits == 0 && all[length - 2] == '0' && all[length - 1] == '0';

        if (value < 0 && !zero)
            text += minus_;
        if (wholeDigits == 0)
            text += QLatin1Char('0');
        for (int i = 0; i < wholeDigits; ++i) {
            if (i > 0 && (wholeDigits - i) % 3 == 0)
                text += group_;
            text += QLatin1Char(all[first + i]);
        }
        text += point_;
        text += QLatin1Char(all[length - 2]);
        text += QLatin1Char(all[length - 1]);
    }

private:
    QString group_, point_, minus_;
};

// The cell texts of one load: amounts formatted without reading their picture again, dates formatted once
// for each day.
class CellFormat {
public:
    // Appends the cell text of `value` to `text`; `money` tells an amount field.
    void Append(QString& text, bool money, const QVariant& value)
    {
        if (value.isNull() || !value.isValid())
            return;
        const int type = value.typeId();
        if (money) {
            if (type == QMetaType::Float)
                amount_.Append(text, value.toFloat());
            else
                text += rt::FormatValue(value, kAmountPicture);
        } else if (type == QMetaType::QString) {
            text += *static_cast<const QString*>(value.constData());
        } else if (type == QMetaType::QDate) {
            const QDate date = value.toDate();
            auto it = dates_.constFind(date.toJulianDay());
            if (it == dates_.constEnd())
                it = dates_.insert(date.toJulianDay(), rt::ShortDate(date));
            text += it.value();
        } else if (type == QMetaType::QDateTime) {
            const QDateTime when = value.toDateTime();
            text += when.time() == QTime(0, 0) ? rt::ShortDate(when.date()) : rt::GeneralDate(when);
        } else if (type == QMetaType::Float) {
            text += rt::CStr(value.toFloat());
        } else if (type == QMetaType::Double) {
            text += rt::CStr(value.toDouble());
        } else {
            text += value.toString();
        }
    }

private:
    AmountFormat amount_;
    QHash<qint64, QString> dates_;
};
}  // namespace

QString CellText(const QString& field, const QVariant& value)
{
    QString text;
    CellFormat().Append(text, IsMoney(field), value);
    return text;
}

// -- rows

QStringView ListRow::cell(int column) const
{
    if (column < 0 || column >= int(columns_))
        return {};
    const quint32 start = column == 0 ? 0 : ends_[column - 1];
    return QStringView(chars_ + start, qsizetype(ends_[column] - start));
}

QString ListRow::text(int column) const
{
    return cell(column).toString();
}

QString RowKey(const ListRow* row)
{
    if (!row)
        rt::Raise(rt::errObjectNotSet);
    return row->key();
}

bool ItemStillStored(const QString& itemId)
{
    ado::RecordsetPtr ids;
    rt::ResumeNext([&ids] {
        if (objEngine)
            ids = objEngine->RefreshTrains();
    });
    if (!ids)
        return true;
    bool stored = false;
    rt::ResumeNext([&] {
        for (; !stored && !ids->AtEOF(); ids->MoveNext())
            stored = ids->Fields(0).toString().compare(itemId, Qt::CaseInsensitive) == 0;
    });
    rt::ResumeNext([&ids] { ids->Close(); });
    rt::Err().Clear();
    return stored;
}

// -- the rows of a list

ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent)
{
}

ListModel::~ListModel()
{
    ForgetShared();
}

void ListModel::ForgetShared()
{
    if (itmList && itmList->owner_ == this)
        itmList = nullptr;
}

void ListModel::SetColumns(const QVector<Column>& columns)
{
    ForgetShared();
    beginResetModel();
    columns_ = columns.mid(0, ListRow::kMaxColumns);
    sortAs_.clear();
    for (const Column& column : columns_)
        sortAs_ << (SortsByValue(column.field) ? SortAs::Number : SortAs::Text);
    rows_.clear();
    order_.clear();
    rowStore_.Clear();
    textStore_.Clear();
    keys_.assign(size_t(columns_.size()), {});
    endResetModel();
}

void ListModel::Clear()
{
    ForgetShared();
    beginResetModel();
    rows_.clear();
    order_.clear();
    rowStore_.Clear();
    textStore_.Clear();
    for (std::vector<double>& keys : keys_)
        keys.clear();
    endResetModel();
}

ListRow& ListModel::NewRow(QStringView texts, const quint32* ends, int columns)
{
    ListRow& row = *rowStore_.Append(1);
    row.owner_ = this;
    row.ordinal_ = quint32(rows_.size());
    row.columns_ = quint32(std::clamp<qsizetype>(columns, 0, columns_.size()));
    char16_t* chars = textStore_.Append(size_t(texts.size()));
    std::copy(texts.utf16(), texts.utf16() + texts.size(), chars);
    row.chars_ = chars;
    std::copy(ends, ends + row.columns_, row.ends_.begin());
    rows_.push_back(&row);
    for (int i = 0; i < columns_.size(); ++i)
        if (sortAs_[i] == SortAs::Number)
            keys_[size_t(i)].push_back(kEmptyKey);
    return row;
}

void ListModel::SetSortKey(int column, double key)
{
    if (column >= 0 && column < columns_.size() && sortAs_[column] == SortAs::Number)
        keys_[size_t(column)].back() = key;
}

void ListModel::EndBatch()
{
    const size_t shown = order_.size();
    if (rows_.size() == shown)
        return;
    // Texts ranked before these rows came are ranked again at their next sort.
    for (int i = 0; i < columns_.size(); ++i)
        if (sortAs_[i] == SortAs::Text)
            keys_[size_t(i)].clear();
    beginInsertRows({}, int(shown), int(rows_.size()) - 1);
    order_.reserve(rows_.size());
    order_.insert(order_.end(), rows_.begin() + qsizetype(shown), rows_.end());
    endInsertRows();
}

void ListModel::Sort(int column, bool ascending)
{
    if (column < 0 || column >= columns_.size() || order_.size() < 2)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<const ListRow*> held;
    held.reserve(size_t(before.size()));
    for (const QModelIndex& index : before)
        held.push_back(index.isValid() ? order_[size_t(index.row())] : nullptr);

    if (keys_[size_t(column)].size() != rows_.size())
        RankTexts(column);
    const std::vector<double>& keys = keys_[size_t(column)];
    auto key = [&keys](const ListRow* row) { return keys[row->ordinal_]; };
    if (ascending)
        std::stable_sort(order_.begin(), order_.end(), [&](auto* a, auto* b) { return key(a) < key(b); });
    else
        std::stable_sort(order_.begin(), order_.end(), [&](auto* a, auto* b) { return key(b) < key(a); });

    QModelIndexList after;
    after.reserve(before.size());
    for (size_t i = 0; i < held.size(); ++i) {
        const int position = positionOf(held[i]);
        after << (position < 0 ? QModelIndex() : index(position, before[qsizetype(i)].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ListModel::RankTexts(int column)
{
    // Each row's text with upper and lower case folded alike, once; the rows' ranks in that order are the
    // column's sort keys.
    std::vector<QString> folded(rows_.size());
    for (const ListRow* row : rows_)
        folded[row->ordinal_] = row->cell(column).toString().toCaseFolded();
    std::vector<quint32> byText(rows_.size());
    for (quint32 i = 0; i < byText.size(); ++i)
        byText[i] = i;
    std::sort(byText.begin(), byText.end(), [&folded](quint32 a, quint32 b) { return folded[a] < folded[b]; });
    std::vector<double>& keys = keys_[size_t(column)];
    keys.assign(rows_.size(), 0);
    double rank = 0;
    for (size_t i = 0; i < byText.size(); ++i) {
        if (i > 0 && folded[byText[i]] != folded[byText[i - 1]])
            ++rank;
        keys[byText[i]] = rank;
    }
}

const ListRow* ListModel::row(int position) const
{
    if (position < 0 || size_t(position) >= order_.size())
        return nullptr;
    return order_[size_t(position)];
}

int ListModel::positionOf(const ListRow* row) const
{
    if (!row || row->owner_ != this)
        return -1;
    const auto it = std::find(order_.begin(), order_.end(), row);
    return it == order_.end() ? -1 : int(it - order_.begin());
}

int ListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(order_.size());
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= order_.size())
        return {};
    if (role == Qt::DisplayRole)
        return order_[size_t(index.row())]->text(index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(ToQt(index.column() == 0 ? Align::Left : columns_[index.column()].align));
    return {};
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size())
        return {};
    if (role == Qt::DisplayRole)
        return columns_[section].header;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(ToQt(section == 0 ? Align::Left : columns_[section].align));
    return {};
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

// -- the list control

ListView::ListView(QWidget* parent) : QTreeView(parent), model_(new ListModel(this))
{
    setModel(model_);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    header()->setStretchLastSection(false);
    // The current row is the selected row: whatever moves the one moves the other.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (current.isValid() && !selectionModel()->isRowSelected(current.row(), {}))
            selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!selectionModel()->hasSelection() && selectionModel()->currentIndex().isValid())
            selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    });
}

const ListRow* ListView::selectedRow() const
{
    const QModelIndexList selected = selectionModel()->selectedRows();
    return selected.isEmpty() ? nullptr : model_->row(selected.first().row());
}

const ListRow* ListView::currentRow() const
{
    const QModelIndex current = selectionModel()->currentIndex();
    return current.isValid() ? model_->row(current.row()) : nullptr;
}

QString ListView::headerText(int column) const
{
    return model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

void ListView::clear()
{
    model_->Clear();
}

void ListView::SelectFirst()
{
    if (model_->rowCount() == 0)
        return;
    selectionModel()->setCurrentIndex(model_->index(0, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// -- loading, sorting, picking

ItemPickList::ItemPickList(QWidget* form, ListView* list, Settings settings)
    : QObject(list), form_(form), list_(list), settings_(std::move(settings))
{
    list_->rows()->SetColumns(settings_.columns);
    for (int i = 0; i < settings_.columns.size(); ++i)
        list_->setColumnWidth(i, rt::Twips(settings_.columns[i].widthTwips));
    connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int column) { SortBy(column); });
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
}

void ItemPickList::AddRows()
{
    ListModel& model = *list_->rows();
    // The positions of the list's fields in the result, found once.
    const int columns = int(model.columns_.size());
    std::vector<int> fields(size_t(columns), -1);
    for (int i = 0; i < rsMain->FieldCount(); ++i) {
        const QString name = rsMain->FieldName(i);
        for (int c = 0; c < columns; ++c)
            if (fields[size_t(c)] < 0 && name.compare(model.columns_[c].field, Qt::CaseInsensitive) == 0)
                fields[size_t(c)] = i;
    }
    std::vector<bool> money(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c)
        money[size_t(c)] = IsMoney(model.columns_[c].field);
    // Keys are unique within the list.
    QSet<QStringView> keys;
    keys.reserve(qsizetype(model.rows_.size()) + rsMain->RecordCount());
    for (const ListRow* row : model.rows_)
        keys.insert(row->cell(0));

    // Rows added before a failure stay in the list.
    struct Batch {
        ListModel& model;
        ~Batch() { model.EndBatch(); }
    } batch{model};
    CellFormat format;
    QString texts;  // one row's cells, one after the other
    std::array<quint32, ListRow::kMaxColumns> ends{};
    std::array<double, ListRow::kMaxColumns> sortKeys{};
    while (!rsMain->AtEOF()) {
        texts.resize(0);
        for (int c = 0; c < columns; ++c) {
            // An unknown field fails here as the data layer fails it.
            const QVariant value = fields[size_t(c)] < 0 ? rsMain->Fields(model.columns_[c].field)
                                                         : rsMain->Fields(fields[size_t(c)]);
            format.Append(texts, money[size_t(c)], value);
            ends[size_t(c)] = quint32(texts.size());
            if (model.sortAs_[c] == ListModel::SortAs::Number)
                sortKeys[size_t(c)] = SortKey(value);
        }
        if (keys.contains(QStringView(texts).left(ends[0])))
            rt::Raise(kKeyNotUnique, QStringLiteral("Key is not unique in collection"));
        ListRow& row = model.NewRow(texts, ends.data(), columns);
        keys.insert(row.cell(0));
        for (int c = 0; c < columns; ++c)
            model.SetSortKey(c, sortKeys[size_t(c)]);
        itmList = &row;
        rsMain->MoveNext();
    }
}

void ItemPickList::LoadList()
{
    rt::RunSteps({[this] {
                      if (settings_.loadListEmpties)
                          list_->clear();
                  },
                  [this] { rt::SetFormPointer(form_, rt::Pointer::Hourglass); },
                  [this] {
                      rsMain = nullptr;
                      rsMain = settings_.read ? settings_.read() : nullptr;
                  },
                  [] {
                      if (!rsMain)
                          rt::Raise(rt::errObjectNotSet);
                      rsMain->MoveFirst();
                  },
                  [this] { AddRows(); }, [] { CloseRecordset(); },
                  [this] { rt::SetFormPointer(form_, rt::Pointer::Default); }},
                 [this, report = FormErrorHandler(form_, settings_.emptyListText)](const rt::RuntimeError& error) {
                     if (settings_.closeOnFailure && error.number() != rt::errInvalidUseOfNull)
                         CloseRecordset();
                     return report(error);
                 });
    // Whatever the list holds, its first row is the current and selected one.
    list_->SelectFirst();
    rt::Err().Clear();
}

void ItemPickList::SortBy(int column)
{
    rt::ResumeNext({[this] { rt::SetFormPointer(form_, rt::Pointer::Hourglass); },
                    [this, column] { sortColumn_ = column; }, [this] { ascending_ = !ascending_; },
                    // A one-time sort: rows added later stand in the order they are added.
                    [this] { list_->rows()->Sort(sortColumn_, ascending_); },
                    [this] { rt::SetFormPointer(form_, rt::Pointer::Default); }});
    rt::Err().Clear();
}

void ItemPickList::Pick(PickBy by)
{
    rt::ResumeNext([this] { rt::SetFormPointer(form_, rt::Pointer::Hourglass); });
    itmList = list_->selectedRow();
    if (itmList) {
        if (settings_.copyPickedBy)
            settings_.copyPickedBy(by);
        else if (settings_.copyPicked)
            settings_.copyPicked();
    } else if (settings_.noRowPicked) {
        settings_.noRowPicked(by);
    }
    rt::ResumeNext([this] { rt::SetFormPointer(form_, rt::Pointer::Default); });
    rt::Err().Clear();
}

bool ItemPickList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_ && event->type() == QEvent::KeyPress && settings_.enterPicks) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Pick(PickBy::Enter);
            return true;  // consumed: the list never sees it
        }
    } else if (watched == list_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // A click below the rows selects nothing.
            if (!list_->indexAt(mouse->position().toPoint()).isValid())
                list_->clearSelection();
            Pick(PickBy::Click);
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace picklist
