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

// The keys of a list's rows, each once: the rows in a table found by the hash of their key's text.
class KeySet {
public:
    bool Contains(QByteArrayView key) const
    {
        if (slots_.empty())
            return false;
        for (size_t at = Hash(key) & mask_;; at = (at + 1) & mask_) {
            const ListRow* row = slots_[at];
            if (!row)
                return false;
            if (row->bytes(0) == key)
                return true;
        }
    }
    // A row whose key is not in the set yet.
    void Insert(const ListRow* row)
    {
        if ((count_ + 1) * 2 > slots_.size())
            Grow();
        Place(row);
        ++count_;
    }

private:
    static size_t Hash(QByteArrayView key) { return qHash(key, size_t(0x9e3779b97f4a7c15ULL)); }
    void Place(const ListRow* row)
    {
        size_t at = Hash(row->bytes(0)) & mask_;
        while (slots_[at])
            at = (at + 1) & mask_;
        slots_[at] = row;
    }
    void Grow()
    {
        std::vector<const ListRow*> old(std::max<size_t>(1024, slots_.size() * 2), nullptr);
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        for (const ListRow* row : old)
            if (row)
                Place(row);
    }
    std::vector<const ListRow*> slots_;  // a power of two of them, at most half taken
    size_t mask_ = 0;
    size_t count_ = 0;
};

// Adds rows to a list, one at a time, and shows them together when it ends.
class RowLoader {
public:
    explicit RowLoader(ListModel& model) : model_(model)
    {
        const int columns = int(model.columns_.size());
        money_.resize(size_t(columns));
        for (int c = 0; c < columns; ++c)
            money_[size_t(c)] = IsMoney(model.columns_[c].field);
        // Keys are unique within the list.
        for (const ListRow* row : model.rows_)
            keys_.Insert(row);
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
        if (keys_.Contains(QByteArrayView(texts_.data(), qsizetype(ends_[0]))))
            rt::Raise(kKeyNotUnique, QStringLiteral("Key is not unique in collection"));
        ListRow& row = model_.NewRow(QByteArrayView(texts_.data(), qsizetype(texts_.size())), ends_.data(), columns);
        keys_.Insert(&row);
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
