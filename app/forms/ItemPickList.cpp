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
}  // namespace

QString CellText(const QString& field, const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    const int type = value.metaType().id();
    if (IsMoney(field)) {
        const QString picture = QStringLiteral("###,#0.#0");
        if (type == QMetaType::Float)
            return rt::Format(value.toFloat(), picture);
        return rt::FormatValue(value, picture);
    }
    if (type == QMetaType::QDate)
        return rt::ShortDate(value.toDate());
    if (type == QMetaType::QDateTime) {
        const QDateTime when = value.toDateTime();
        return when.time() == QTime(0, 0) ? rt::ShortDate(when.date()) : rt::GeneralDate(when);
    }
    if (type == QMetaType::Float)
        return rt::CStr(value.toFloat());
    if (type == QMetaType::Double)
        return rt::CStr(value.toDouble());
    return value.toString();
}

// -- rows

QString ListRow::text(int column) const
{
    if (column < 0 || column >= int(columns_))
        return {};
    const quint32 start = column == 0 ? 0 : ends_[column - 1];
    return texts_.mid(start, ends_[column] - start);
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
    beginResetModel();
    columns_ = columns.mid(0, ListRow::kMaxColumns);
    sortAs_.clear();
    for (const Column& column : columns_)
        sortAs_ << (SortsByValue(column.field) ? SortAs::Number : SortAs::Text);
    rows_.clear();
    order_.clear();
    keys_.assign(size_t(columns_.size()), {});
    endResetModel();
}

void ListModel::Clear()
{
    ForgetShared();
    beginResetModel();
    rows_.clear();
    order_.clear();
    for (std::vector<double>& keys : keys_)
        keys.clear();
    endResetModel();
}

ListRow& ListModel::NewRow(const QString* texts, int count)
{
    ListRow& row = rows_.emplace_back();
    row.owner_ = this;
    row.ordinal_ = quint32(rows_.size() - 1);
    row.columns_ = quint32(std::min<qsizetype>(count, columns_.size()));
    qsizetype length = 0;
    for (quint32 i = 0; i < row.columns_; ++i)
        length += texts[i].size();
    row.texts_.reserve(length);
    for (quint32 i = 0; i < row.columns_; ++i) {
        row.texts_ += texts[i];
        row.ends_[i] = quint32(row.texts_.size());
    }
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
    beginInsertRows({}, int(shown), int(rows_.size()) - 1);
    order_.reserve(rows_.size());
    for (size_t i = shown; i < rows_.size(); ++i)
        order_.push_back(&rows_[i]);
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

    if (sortAs_[column] == SortAs::Number) {
        const std::vector<double>& keys = keys_[size_t(column)];
        auto key = [&keys](const ListRow* row) { return keys[row->ordinal_]; };
        if (ascending)
            std::stable_sort(order_.begin(), order_.end(), [&](auto* a, auto* b) { return key(a) < key(b); });
        else
            std::stable_sort(order_.begin(), order_.end(), [&](auto* a, auto* b) { return key(b) < key(a); });
    } else {
        auto view = [column](const ListRow* row) {
            if (column >= int(row->columns_))
                return QStringView();
            const quint32 start = column == 0 ? 0 : row->ends_[column - 1];
            return QStringView(row->texts_).mid(start, row->ends_[column] - start);
        };
        auto less = [&view](const ListRow* a, const ListRow* b) {
            return view(a).compare(view(b), Qt::CaseInsensitive) < 0;
        };
        if (ascending)
            std::stable_sort(order_.begin(), order_.end(), less);
        else
            std::stable_sort(order_.begin(), order_.end(), [&less](auto* a, auto* b) { return less(b, a); });
    }

    QModelIndexList after;
    after.reserve(before.size());
    for (size_t i = 0; i < held.size(); ++i) {
        const int position = positionOf(held[i]);
        after << (position < 0 ? QModelIndex() : index(position, before[qsizetype(i)].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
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
    // Keys are unique within the list.
    QSet<QStringView> keys;
    keys.reserve(qsizetype(model.rows_.size()) + rsMain->RecordCount());
    for (const ListRow& row : model.rows_)
        keys.insert(QStringView(row.texts_).left(row.ends_[0]));

    // Rows added before a failure stay in the list.
    struct Batch {
        ListModel& model;
        ~Batch() { model.EndBatch(); }
    } batch{model};
    std::array<QString, ListRow::kMaxColumns> texts;
    std::array<double, ListRow::kMaxColumns> sortKeys{};
    while (!rsMain->AtEOF()) {
        for (int c = 0; c < columns; ++c) {
            // An unknown field fails here as the data layer fails it.
            const QVariant value = fields[size_t(c)] < 0 ? rsMain->Fields(model.columns_[c].field)
                                                         : rsMain->Fields(fields[size_t(c)]);
            texts[size_t(c)] = CellText(model.columns_[c].field, value);
            if (model.sortAs_[c] == ListModel::SortAs::Number)
                sortKeys[size_t(c)] = SortKey(value);
        }
        if (keys.contains(QStringView(texts[0])))
            rt::Raise(kKeyNotUnique, QStringLiteral("Key is not unique in collection"));
        ListRow& row = model.NewRow(texts.data(), columns);
        keys.insert(QStringView(row.texts_).left(row.ends_[0]));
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
