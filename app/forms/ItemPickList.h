#pragma once
// The item pick list that the update and delete forms share: the list of the items of one kind across the
// top of the window, loaded from the engine, sorted by a header click, picked by a click (and, where the
// form says so, by Enter).
#include "ListRows.h"
#include "ado/ado.h"
#include "zaved/interface.h"

#include <QObject>
#include <QString>
#include <QTreeView>
#include <QVector>
#include <functional>

class QWidget;

namespace picklist {

// How a row was picked: by a click on the list or by the Enter key.
enum class PickBy { Click, Enter };

// What a form supplies.
struct Settings {
    QVector<Column> columns;
    // The engine's LoadEdit or LoadDelete method whose rows the list shows (on objEngine): the list's columns
    // are read straight from the database into its rows (_Engine::LoadEach).
    ado::RecordsetPtr (_Engine::*load)() = nullptr;
    QString emptyListText;        // "No Rolling Stock Records were found! "
    bool loadListEmpties = true;  // false: the form empties the list before a reload
    bool enterPicks = true;
    bool closeOnFailure = false;       // a failed load closes rsMain before its message
    std::function<void()> copyPicked;  // the form's copy of the picked row (itmList is set)
    // Optional, in place of copyPicked where the copy differs by the way of picking.
    std::function<void(PickBy)> copyPickedBy;
    // Optional: what a pick with no row selected does (nothing when not set).
    std::function<void(PickBy)> noRowPicked;
};

// The list control: a list of rows under a header row, one row selected at most, the current row always
// the selected one.
class ListView : public QTreeView {
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr);

    ListModel* rows() const { return model_; }
    int rowCount() const { return model_->rowCount(); }
    const ListRow* row(int position) const { return model_->row(position); }
    const ListRow* selectedRow() const;
    const ListRow* currentRow() const;
    QString headerText(int column) const;
    // Empties the list.
    void clear();
    // Makes the first row the current and selected one (nothing when the list is empty).
    void SelectFirst();

private:
    ListModel* model_;
};

// Builds the list control's columns and handles its clicks, keys and header clicks.
class ItemPickList : public QObject {
    Q_OBJECT
public:
    ItemPickList(QWidget* form, ListView* list, Settings settings);

    // Fills the list from the engine's `load` method (rows in ItemID order); shows the empty-list text or the
    // "Error: " message as the form error handling does.
    void LoadList();
    // Sorts once by a column, the order flipping at every header click.
    void SortBy(int column);
    // Picks the selected row: itmList becomes it and, when there is one, the form's copy runs.
    void Pick(PickBy by = PickBy::Click);

    int sortColumn() const { return sortColumn_; }
    bool sortAscending() const { return ascending_; }
    ListView* list() const { return list_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reads the rows of the engine's `load` method into the list; false when the engine could not read them
    // (it has said why).
    bool LoadRows();

    QWidget* form_;
    ListView* list_;
    // The list's viewport, only ever compared with: while the list is being destroyed its viewport still
    // sends events here, and the list is no ListView any more to be asked for it.
    const QObject* viewport_;
    Settings settings_;
    int sortColumn_ = 0;
    bool ascending_ = true;
};

}  // namespace picklist
