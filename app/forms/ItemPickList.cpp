// The item pick list of the update and delete forms: the list control, and loading, sorting and picking.
#include "ItemPickList.h"

#include "FormConventions.h"
#include "ListCells.h"
#include "modGlobal.h"
#include "rt/errors.h"
#include "rt/events.h"
#include "rt/forms.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <cmath>
#include <cstring>

namespace picklist {

namespace {
// The list control's error for a key that is already the key of another row.
constexpr int32_t kKeyNotUnique = 35602;
}  // namespace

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
    : QObject(list), form_(form), list_(list), viewport_(list->viewport()), settings_(std::move(settings))
{
    list_->rows()->SetColumns(settings_.columns);
    for (int i = 0; i < settings_.columns.size(); ++i)
        list_->setColumnWidth(i, rt::Twips(settings_.columns[i].widthTwips));
    connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int column) { SortBy(column); });
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
}

// The keys of a list's rows, each once; two keys are the same key when their bytes are. While the rows come
// in the order the lists read them (by ItemID, whose collation orders texts as if their letters A-Z were
// a-z), a key is new when it comes after the last one in that order, and nothing more is kept. Once a key
// comes out of that order, or a key differs from the last only in the case of its letters, every row's key
// goes into a table found by a hash of the key's bytes.
class KeySet {
public:
    // Starts with `rows`, whose keys differ.
    template <class Rows>
    explicit KeySet(const Rows& rows)
    {
        for (size_t i = 1; i < rows.size(); ++i)
            if (FoldedCompare(rows[i - 1]->bytes(0), rows[i]->bytes(0)) >= 0) {
                Unorder(rows);
                return;
            }
        if (!rows.empty())
            last_ = rows.back();
    }
    // Whether `key` is the key of one of `rows`, the rows added so far.
    template <class Rows>
    bool Contains(QByteArrayView key, const Rows& rows)
    {
        if (ordered_) {
            if (!last_ || FoldedCompare(last_->bytes(0), key) < 0)
                return false;
            if (last_->bytes(0) == key)
                return true;
            // Before the last key, or the same as it but for case (an earlier row may have this very key).
            Unorder(rows);
        }
        if (slots_.empty())
            return false;
        const size_t hash = Hash(key);
        for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
            const Slot& slot = slots_[at];
            if (!slot.row)
                return false;
            if (slot.hash == hash && slot.row->bytes(0) == key)
                return true;
        }
    }
    // A row whose key Contains has just found new.
    void Added(const ListRow* row)
    {
        if (ordered_) {
            last_ = row;
            return;
        }
        if ((count_ + 1) * 2 > slots_.size())
            Grow();
        Place({row, Hash(row->bytes(0))});
        ++count_;
    }

private:
    struct Slot {
        const ListRow* row;
        size_t hash;
    };
    // Compares `a` with `b` as the ItemID column's collation orders them: byte by byte, with A-Z taken as
    // a-z, a text before any longer one that it starts.
    static int FoldedCompare(QByteArrayView a, QByteArrayView b)
    {
        const qsizetype common = std::min(a.size(), b.size());
        for (qsizetype i = 0; i < common; ++i) {
            const uchar x = Folded(uchar(a[i]));
            const uchar y = Folded(uchar(b[i]));
            if (x != y)
                return x < y ? -1 : 1;
        }
        return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    }
    static uchar Folded(uchar c) { return c >= 'A' && c <= 'Z' ? uchar(c - 'A' + 'a') : c; }
    // A plain hash for short keys ("KSR-123456"): eight bytes at a time, each multiplied in, the length in
    // the start, and the bits of the end mixed down so that the low bits (the table's place) depend on
    // every byte. Unseeded: the keys come from the user's own collection.
    static size_t Hash(QByteArrayView key)
    {
        constexpr quint64 kOdd = 0x9e3779b97f4a7c15ULL;
        const char* at = key.data();
        size_t left = size_t(key.size());
        quint64 h = quint64(left) * kOdd;
        for (; left >= 8; at += 8, left -= 8) {
            quint64 word;
            std::memcpy(&word, at, 8);
            h = (h ^ word) * kOdd;
            h ^= h >> 29;
        }
        if (left > 0) {
            quint64 word = 0;
            for (size_t i = 0; i < left; ++i)
                word |= quint64(uchar(at[i])) << (8 * i);
            h = (h ^ word) * kOdd;
        }
        // The end of a 64-bit mix: every bit of h reaches the low bits.
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        return size_t(h);
    }
    // From here on by the table, which takes every row so far.
    template <class Rows>
    void Unorder(const Rows& rows)
    {
        ordered_ = false;
        last_ = nullptr;
        for (const ListRow* row : rows)
            Added(row);
    }
    void Place(const Slot& slot)
    {
        size_t at = slot.hash & mask_;
        while (slots_[at].row)
            at = (at + 1) & mask_;
        slots_[at] = slot;
    }
    void Grow()
    {
        Slots old(std::max<size_t>(1024, slots_.size() * 2), Slot{nullptr, 0});
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        for (const Slot& slot : old)
            if (slot.row)
                Place(slot);
    }
    bool ordered_ = true;
    const ListRow* last_ = nullptr;  // while ordered: the row added last, whose key is the greatest
    using Slots = std::vector<Slot, rt::BulkAllocator<Slot>>;
    Slots slots_;  // a power of two of them, at most half taken
    size_t mask_ = 0;
    size_t count_ = 0;
};

// Adds rows to a list, one at a time, and shows them together when it ends.
class RowLoader {
public:
    // Keys are unique within the list: those of the rows it has, and of those added.
    explicit RowLoader(ListModel& model) : model_(model), keys_(model.rows_)
    {
        const int columns = int(model.columns_.size());
        money_.resize(size_t(columns));
        for (int c = 0; c < columns; ++c)
            money_[size_t(c)] = IsMoney(model.columns_[c].field);
    }
    ~RowLoader() { model_.EndBatch(); }
    RowLoader(const RowLoader&) = delete;
    RowLoader& operator=(const RowLoader&) = delete;

    // A row of the statement's current row; raises 3265 for a field the rows do not have (at the first row),
    // 35602 for a key that another row of the list has.
    void Add(const ado::Row& cells)
    {
        const int columns = int(model_.columns_.size());
        if (fields_.empty()) {
            // The positions of the list's fields, found once; an unknown field fails here as the data layer
            // fails it.
            fields_.resize(size_t(columns));
            for (int c = 0; c < columns; ++c)
                fields_[size_t(c)] = cells.FieldIndex(model_.columns_[c].field);
        }
        texts_.clear();
        for (int c = 0; c < columns; ++c) {
            const int field = fields_[size_t(c)];
            const bool byValue = model_.sortAs_[c] == ListModel::SortAs::Number;
            const bool money = money_[size_t(c)];
            // Amounts, dates and texts as the database gives them, without a value object of their own; any
            // other value as the data layer gives it.
            QByteArrayView stored;
            double number = 0;
            QDate date;
            if (!byValue && !money && cells.TextBytes(field, &stored)) {
                AppendUtf8(texts_, stored);
            } else if (byValue && !money && cells.DateOf(field, &date)) {
                format_.AppendDate(texts_, date);
                sortKeys_[size_t(c)] = double(date.toJulianDay());
            } else {
                cell_.resize(0);
                if (money && cells.NumberOf(field, &number)) {
                    format_.AppendAmount(cell_, number);
                    sortKeys_[size_t(c)] = AmountKey(number);
                } else {
                    const QVariant value = cells.Fields(field);
                    format_.Append(cell_, money, value);
                    if (byValue)
                        sortKeys_[size_t(c)] = SortKey(value);
                }
                AppendUtf8(texts_, cell_);
            }
            ends_[size_t(c)] = quint32(texts_.size());
        }
        if (keys_.Contains(QByteArrayView(texts_.data(), qsizetype(ends_[0])), model_.rows_))
            rt::Raise(kKeyNotUnique, QStringLiteral("Key is not unique in collection"));
        ListRow& row = model_.NewRow(QByteArrayView(texts_.data(), qsizetype(texts_.size())), ends_.data(), columns);
        keys_.Added(&row);
        for (int c = 0; c < columns; ++c)
            if (model_.sortAs_[c] == ListModel::SortAs::Number)
                model_.SetSortKey(c, sortKeys_[size_t(c)]);
        itmList = &row;
        ++added_;
    }
    qsizetype added() const { return added_; }

private:
    ListModel& model_;
    std::vector<bool> money_;
    std::vector<int> fields_;
    KeySet keys_;
    CellFormat format_;
    std::string texts_;  // one row's cells, one after the other, in UTF-8
    QString cell_;       // a cell's text as the format gives it
    std::array<quint32, ListRow::kMaxColumns> ends_{};
    std::array<double, ListRow::kMaxColumns> sortKeys_{};
    qsizetype added_ = 0;
};

bool ItemPickList::LoadRows()
{
    if (!objEngine)
        rt::Raise(rt::errObjectNotSet);
    std::exception_ptr failure;
    qsizetype added = 0;
    bool read = false;
    {
        // Rows added before a failure stay in the list.
        RowLoader loader(*list_->rows());
        QStringList fields;
        for (const Column& column : settings_.columns)
            fields << column.field;
        read = objEngine->LoadEach(settings_.load, fields, [&](const ado::Row& row) {
            try {
                loader.Add(row);
                return true;
            } catch (...) {
                failure = std::current_exception();  // raised once the engine's read has ended
                return false;
            }
        });
        added = loader.added();
    }
    if (failure)
        std::rethrow_exception(failure);
    if (read && added == 0)
        rt::Raise(rt::errNoCurrentRecord);  // as the recordset's MoveFirst finds no rows
    return read;
}

void ItemPickList::LoadList()
{
    // The engine's read gave no recordset: it has said why itself (out of memory, the database gone), so
    // there is no second message; the form, which has nothing to show, closes once its load has ended.
    bool notRead = false;
    rt::RunSteps({[this] {
                      if (settings_.loadListEmpties)
                          list_->clear();
                  },
                  [this] { rt::SetFormPointer(form_, rt::Pointer::Hourglass); },
                  [this, &notRead] {
                      rsMain = nullptr;
                      notRead = !LoadRows();
                  },
                  [&notRead] {
                      if (notRead)
                          rt::Raise(rt::errObjectNotSet);
                  },
                  [] { CloseRecordset(); }, [this] { rt::SetFormPointer(form_, rt::Pointer::Default); }},
                 [this, &notRead,
                  report = FormErrorHandler(form_, settings_.emptyListText)](const rt::RuntimeError& error) {
                     if (settings_.closeOnFailure && error.number() != rt::errInvalidUseOfNull)
                         CloseRecordset();
                     if (notRead) {
                         rt::SetFormPointer(form_, rt::Pointer::Default);
                         rt::Err().Clear();
                         return rt::Resume::Exit;
                     }
                     return report(error);
                 });
    if (notRead) {
        rt::UnloadFormLater(form_);
        rt::Err().Clear();
        return;
    }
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
    } else if (watched == viewport_ && event->type() == QEvent::MouseButtonRelease) {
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
