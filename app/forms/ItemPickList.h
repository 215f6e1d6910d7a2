#pragma once
// The item pick list that the update and delete forms share: the list of the items of one kind across the
// top of the window, loaded from the engine, sorted by a header click, picked by a click (and, where the
// form says so, by Enter).
#include "ado/ado.h"
#include "rt/bulk.h"

#include <QAbstractTableModel>
#include <QObject>
#include <QString>
#include <QTreeView>
#include <QVariant>
#include <QVector>
#include <algorithm>
#include <array>
#include <memory>
#include <functional>
#include <vector>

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

class ListModel;

// One row of a list: one item, its cells' texts formatted once when the list is loaded.
class ListRow {
public:
    static constexpr int kMaxColumns = 15;
    QString key() const { return text(0); }  // the item's ItemID
    QString text(int column) const;          // "" for a column the list does not have

private:
    friend class ListModel;
    friend class ItemPickList;
    QStringView cell(int column) const;

    const char16_t* chars_ = nullptr;          // the cells' texts, one after the other (kept by the list)
    std::array<quint32, kMaxColumns> ends_{};  // where each cell's text ends
    quint32 columns_ = 0;
    quint32 ordinal_ = 0;  // its place in the order of loading
    const ListModel* owner_ = nullptr;
};

// Storage that only grows and never moves what it holds: blocks that double in size up to some megabytes.
template <class T>
class Blocks {
public:
    T* Append(size_t count)
    {
        if (blocks_.empty() || used_ + count > blocks_.back().size()) {
            const size_t largest = (size_t(4) << 20) / sizeof(T);
            const size_t capacity = std::max(count, blocks_.empty() ? size_t(64)
                                                                    : std::min(blocks_.back().size() * 2, largest));
            blocks_.emplace_back(capacity);
            used_ = 0;
        }
        T* at = blocks_.back().data() + used_;
        used_ += count;
        return at;
    }
    void Clear()
    {
        blocks_.clear();
        used_ = 0;
    }

private:
    std::vector<std::vector<T, rt::BulkAllocator<T>>> blocks_;
    size_t used_ = 0;
};

// The key of a list row (its ItemID); raises 91 when there is no row.
QString RowKey(const ListRow* row);

// Whether an item of that ItemID is still stored (matched as the engine's statements match it, upper and
// lower case alike). A store that cannot be read counts as still holding it.
bool ItemStillStored(const QString& itemId);

// The rows of a list and their sort keys. Rows keep their addresses until the list is emptied, whatever
// the sorting does, so itmList can stand for one; emptying the list lets go of itmList when it is one of
// its rows.
class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListModel(QObject* parent = nullptr);
    ~ListModel() override;

    void SetColumns(const QVector<Column>& columns);
    void Clear();
    // Sorts once by a column (values by value, texts as text, upper and lower case alike; ties keep their
    // order).
    void Sort(int column, bool ascending);

    const ListRow* row(int position) const;
    int positionOf(const ListRow* row) const;  // -1 when not a row of this list

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    friend class ItemPickList;
    enum class SortAs { Text, Number };
    // A row of `columns` cells whose texts stand one after the other in `texts`, each ending at `ends`.
    // Rows built this way are shown together when the batch ends (EndBatch).
    ListRow& NewRow(QStringView texts, const quint32* ends, int columns);
    void SetSortKey(int column, double key);  // of the row built last
    void EndBatch();
    void RankTexts(int column);  // a text column's keys: each row's rank in text order
    void ForgetShared();

    QVector<Column> columns_;
    QVector<SortAs> sortAs_;
    Blocks<ListRow> rowStore_;
    Blocks<char16_t> textStore_;
    std::vector<ListRow*> rows_;   // in the order of loading
    std::vector<ListRow*> order_;  // as shown
    // Per column, one sort key per row, by ordinal: values as loaded; texts their ranks, made at the
    // column's first sort.
    std::vector<std::vector<double>> keys_;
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

    // Fills the list from the read method (rows in ItemID order); shows the empty-list text or the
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
    void AddRows();  // the rows of rsMain from its current row on

    QWidget* form_;
    ListView* list_;
    Settings settings_;
    int sortColumn_ = 0;
    bool ascending_ = true;
};

}  // namespace picklist
