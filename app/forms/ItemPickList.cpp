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
#include <QPointer>
#include <QSet>
#include <QTimer>

namespace picklist {

namespace {
// The list control's error for a key that is already the key of another row.
constexpr int32_t kKeyNotUnique = 35602;
}  // namespace

std::function<ado::RecordsetPtr()> EngineRead(ado::RecordsetPtr (_Engine::*read)())
{
    return [read] {
        if (!objEngine)
            rt::Raise(rt::errObjectNotSet);
        return (objEngine.get()->*read)();
    };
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
    : QObject(list), form_(form), list_(list), viewport_(list->viewport()), settings_(std::move(settings))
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
    // The engine's read gave no recordset: it has said why itself (out of memory, the database gone), so
    // there is no second message; the form, which has nothing to show, closes once its load has ended.
    bool notRead = false;
    rt::RunSteps({[this] {
                      if (settings_.loadListEmpties)
                          list_->clear();
                  },
                  [this] { rt::SetFormPointer(form_, rt::Pointer::Hourglass); },
                  [this] {
                      rsMain = nullptr;
                      rsMain = settings_.read ? settings_.read() : nullptr;
                  },
                  [&notRead] {
                      notRead = !rsMain;
                      if (!rsMain)
                          rt::Raise(rt::errObjectNotSet);
                      rsMain->MoveFirst();
                  },
                  [this] { AddRows(); }, [] { CloseRecordset(); },
                  [this] { rt::SetFormPointer(form_, rt::Pointer::Default); }},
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
        QTimer::singleShot(0, form_, [form = QPointer<QWidget>(form_)] { rt::UnloadForm(form); });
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
