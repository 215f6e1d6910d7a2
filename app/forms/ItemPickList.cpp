// The item pick list of the update and delete forms: loading, sorting and picking.
#include "ItemPickList.h"

#include "FormConventions.h"
#include "modGlobal.h"
#include "rt/errors.h"
#include "rt/events.h"
#include "rt/format.h"
#include "rt/forms.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaType>
#include <QMouseEvent>
#include <QSet>
#include <QTreeWidget>

namespace picklist {

namespace {
// The list control's error for a key that is already the key of another row.
constexpr int32_t kKeyNotUnique = 35602;

Qt::Alignment ToQt(Align align)
{
    switch (align) {
    case Align::Centre: return Qt::AlignHCenter | Qt::AlignVCenter;
    case Align::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case Align::Left: break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// A list row: compared as text, upper and lower case alike, whatever the cells hold.
class Row : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
    }
};

bool IsMoney(const QString& field)
{
    return field.compare(QLatin1String("OriginalCost"), Qt::CaseInsensitive) == 0 ||
           field.compare(QLatin1String("CurrentValue"), Qt::CaseInsensitive) == 0;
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

QString RowKey(const QTreeWidgetItem* row)
{
    if (!row)
        rt::Raise(rt::errObjectNotSet);
    return row->data(0, Qt::UserRole).toString();
}

ItemPickList::ItemPickList(QWidget* form, QTreeWidget* list, Settings settings)
    : QObject(list), form_(form), list_(list), settings_(std::move(settings))
{
    list_->setColumnCount(static_cast<int>(settings_.columns.size()));
    auto* header = new QTreeWidgetItem;
    for (int i = 0; i < settings_.columns.size(); ++i) {
        const Column& column = settings_.columns[i];
        header->setText(i, column.header);
        header->setTextAlignment(i, ToQt(i == 0 ? Align::Left : column.align));
    }
    list_->setHeaderItem(header);
    for (int i = 0; i < settings_.columns.size(); ++i)
        list_->setColumnWidth(i, rt::Twips(settings_.columns[i].widthTwips));
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setAllColumnsShowFocus(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSortingEnabled(false);
    list_->header()->setSectionsClickable(true);
    list_->header()->setSortIndicatorShown(false);
    list_->header()->setStretchLastSection(false);
    connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int column) { SortBy(column); });
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
}

ItemPickList::~ItemPickList()
{
    ForgetRows();
}

void ItemPickList::ForgetRows()
{
    if (rows_.contains(itmList))
        itmList = nullptr;
    rows_.clear();
}

void ItemPickList::LoadList()
{
    QSet<QString> keys;
    rt::RunSteps({[this] {
                      if (settings_.loadListEmpties) {
                          ForgetRows();
                          list_->clear();
                      }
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
                  [this, &keys] {
                      while (!rsMain->AtEOF()) {
                          const QString id = CellText(QStringLiteral("ItemID"),
                                                      rsMain->Fields(QStringLiteral("ItemID")));
                          if (keys.contains(id))
                              rt::Raise(kKeyNotUnique, QStringLiteral("Key is not unique in collection"));
                          keys.insert(id);
                          auto* row = new Row(list_);
                          rows_.insert(row);
                          row->setText(0, id);
                          row->setData(0, Qt::UserRole, id);  // the row's key
                          row->setTextAlignment(0, ToQt(Align::Left));
                          itmList = row;
                          for (int i = 1; i < settings_.columns.size(); ++i) {
                              const Column& column = settings_.columns[i];
                              row->setText(i, CellText(column.field, rsMain->Fields(column.field)));
                              row->setTextAlignment(i, ToQt(column.align));
                          }
                          rsMain->MoveNext();
                      }
                  },
                  [] { CloseRecordset(); }, [this] { rt::SetFormPointer(form_, rt::Pointer::Default); }},
                 [this, report = FormErrorHandler(form_, settings_.emptyListText)](const rt::RuntimeError& error) {
                     if (settings_.closeOnFailure && error.number() != rt::errInvalidUseOfNull)
                         CloseRecordset();
                     return report(error);
                 });
    rt::Err().Clear();
}

void ItemPickList::SortBy(int column)
{
    rt::ResumeNext({[this] { rt::SetFormPointer(form_, rt::Pointer::Hourglass); },
                    [this, column] { sortColumn_ = column; }, [this] { ascending_ = !ascending_; },
                    // A one-time sort: rows added later stand in the order they are added.
                    [this] { list_->sortItems(sortColumn_, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder); },
                    [this] { rt::SetFormPointer(form_, rt::Pointer::Default); }});
    rt::Err().Clear();
}

void ItemPickList::Pick(PickBy by)
{
    rt::ResumeNext([this] { rt::SetFormPointer(form_, rt::Pointer::Hourglass); });
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    itmList = selected.isEmpty() ? nullptr : selected.first();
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
            if (!list_->itemAt(mouse->position().toPoint()))
                list_->clearSelection();
            Pick(PickBy::Click);
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace picklist
