#pragma once
// The item pick list that the update and delete forms share: the list of the items of one kind across the
// top of the window, loaded from the engine, sorted by a header click, picked by a click (and, where the
// form says so, by Enter).
#include "ado/ado.h"

#include <QObject>
#include <QVariant>
#include <QSet>
#include <QString>
#include <QVector>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace picklist {

enum class Align { Left, Centre, Right };

// How a row was picked: by a click on the list or by the Enter key.
enum class PickBy { Click, Enter };

// One column: header text, the tblMain field shown, width in twips, alignment. Column 0 is ItemID.
struct Column {
    QString header;
    QString field;
    int widthTwips;
    Align align;
};

// What a form supplies.
struct Settings {
    QVector<Column> columns;
    std::function<ado::RecordsetPtr()> read;  // the engine's read method on objEngine
    QString emptyListText;                    // "No Rolling Stock Records were found! "
    bool loadListEmpties = true;              // false: the form empties the list before a reload
    bool enterPicks = true;
    bool closeOnFailure = false;       // a failed load closes rsMain before its message
    std::function<void()> copyPicked;  // the form's copy of the picked row (itmList is set)
    // Optional, in place of copyPicked where the copy differs by the way of picking.
    std::function<void(PickBy)> copyPickedBy;
    // Optional: what a pick with no row selected does (nothing when not set).
    std::function<void(PickBy)> noRowPicked;
};

// The cell text of a field value: amounts with "###,#0.#0", dates in the short date form, Null empty.
QString CellText(const QString& field, const QVariant& value);

// The key of a list row (its ItemID).
QString RowKey(const QTreeWidgetItem* row);

// Builds the list control's columns and handles its clicks, keys and header clicks.
class ItemPickList : public QObject {
    Q_OBJECT
public:
    ItemPickList(QWidget* form, QTreeWidget* list, Settings settings);
    ~ItemPickList() override;  // itmList never points at a row of a list that is gone

    // Fills the list from the read method (rows in ItemID order); shows the empty-list text or the
    // "Error: " message as the form error handling does.
    void LoadList();
    // Sorts once by a column's texts, the order flipping at every header click.
    void SortBy(int column);
    // Picks the selected row: itmList becomes it and, when there is one, the form's copy runs.
    void Pick(PickBy by = PickBy::Click);

    int sortColumn() const { return sortColumn_; }
    bool sortAscending() const { return ascending_; }
    QTreeWidget* list() const { return list_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* form_;
    QTreeWidget* list_;
    Settings settings_;
    void ForgetRows();                   // the list's rows are about to go: itmList lets go of them
    QSet<const QTreeWidgetItem*> rows_;  // the rows this list added (compared as addresses only)
    int sortColumn_ = 0;
    bool ascending_ = true;
};

}  // namespace picklist
