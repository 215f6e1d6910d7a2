// The rows of a pick list: each item's cell texts kept in chunks that never move, its sort keys, and the
// model the list control shows them through.
#include "ListRows.h"

#include "ListCells.h"
#include "modGlobal.h"
#include "rt/errors.h"

#include <algorithm>

namespace picklist {

namespace {
Qt::Alignment ToQt(Align align)
{
    switch (align) {
    case Align::Centre: return Qt::AlignHCenter | Qt::AlignVCenter;
    case Align::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case Align::Left: break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}
}  // namespace

QByteArrayView ListRow::bytes(int column) const
{
    if (column < 0 || column >= int(columns_))
        return {};
    const quint32 start = column == 0 ? 0 : ends_[column - 1];
    return QByteArrayView(chars_ + start, qsizetype(ends_[column] - start));
}

QString ListRow::text(int column) const
{
    return QString::fromUtf8(bytes(column));
}

QString RowKey(const ListRow* row)
{
    if (!row)
        rt::Raise(rt::errObjectNotSet);
    return row->key();
}

ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent)
{
}

ListModel::~ListModel()
{
    ForgetShared();
    // The list control's own arrays for the rows of a long list are freed as it goes; the heap's free pages
    // go back once it has gone.
    if (rowStore_.mapped() + textStore_.mapped() >= rt::kManyStoredBytes)
        rt::ReturnFreeHeapSoon();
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
    // Everything the rows took goes back: an emptied list keeps nothing for the next load.
    Array<ListRow*>().swap(rows_);
    Array<ListRow*>().swap(order_);
    rowStore_.Clear();
    textStore_.Clear();
    for (Array<double>& keys : keys_)
        Array<double>().swap(keys);
    endResetModel();
}

ListRow& ListModel::NewRow(QByteArrayView texts, const quint32* ends, int columns)
{
    ListRow& row = *rowStore_.Append(1);
    row.owner_ = this;
    row.ordinal_ = quint32(rows_.size());
    row.columns_ = quint32(std::clamp<qsizetype>(columns, 0, columns_.size()));
    row.chars_ = textStore_.AppendCopy(texts.data(), size_t(texts.size()));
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
    const Array<double>& keys = keys_[size_t(column)];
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
        folded[row->ordinal_] = row->text(column).toCaseFolded();
    std::vector<quint32> byText(rows_.size());
    for (quint32 i = 0; i < byText.size(); ++i)
        byText[i] = i;
    std::sort(byText.begin(), byText.end(), [&folded](quint32 a, quint32 b) { return folded[a] < folded[b]; });
    Array<double>& keys = keys_[size_t(column)];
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

}  // namespace picklist
