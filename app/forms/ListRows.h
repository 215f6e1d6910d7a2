#pragma once
// The rows of a pick list: each item's cell texts kept in chunks that never move, its sort keys, and the
// model the list control shows them through.
#include "rt/bulk.h"

#include <QAbstractTableModel>
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <QVector>
#include <algorithm>
#include <array>
#include <vector>

namespace picklist {

enum class Align { Left, Centre, Right };

// One column: header text, the tblMain field shown, width in twips, alignment. Column 0 is ItemID.
struct Column {
    QString header;
    QString field;
    int widthTwips;
    Align align;
};

class ListModel;
class RowLoader;
class KeySet;

// One row of a list: one item, its cells' texts formatted once when the list is loaded.
class ListRow {
public:
    static constexpr int kMaxColumns = 15;
    QString key() const { return text(0); }  // the item's ItemID
    QString text(int column) const;          // "" for a column the list does not have

private:
    friend class ListModel;
    friend class RowLoader;
    friend class KeySet;
    QByteArrayView bytes(int column) const;  // the cell's text in UTF-8

    const char* chars_ = nullptr;              // the cells' texts in UTF-8, one after the other (kept by the list)
    std::array<quint32, kMaxColumns> ends_{};  // where each cell's text ends
    quint32 columns_ = 0;
    quint32 ordinal_ = 0;  // its place in the order of loading
    const ListModel* owner_ = nullptr;
};

// The key of a list row (its ItemID); raises 91 when there is no row.
QString RowKey(const ListRow* row);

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
    friend class RowLoader;
    enum class SortAs { Text, Number };
    // A row of `columns` cells whose texts (UTF-8) stand one after the other in `texts`, each ending at `ends`.
    // Rows built this way are shown together when the batch ends (EndBatch).
    ListRow& NewRow(QByteArrayView texts, const quint32* ends, int columns);
    void SetSortKey(int column, double key);  // of the row built last
    void EndBatch();
    void RankTexts(int column);  // a text column's keys: each row's rank in text order
    void ForgetShared();

    QVector<Column> columns_;
    QVector<SortAs> sortAs_;
    // Rows and their texts in chunks mapped from the system, handed back when the list is emptied or ends.
    rt::Chunks<ListRow> rowStore_;
    rt::Chunks<char> textStore_;
    template <class T>
    using Array = std::vector<T, rt::BulkAllocator<T>>;  // large ones mapped in large pages
    Array<ListRow*> rows_;                               // in the order of loading
    Array<ListRow*> order_;                              // as shown
    // Per column, one sort key per row, by ordinal: values as loaded; texts their ranks, made at the
    // column's first sort.
    std::vector<Array<double>> keys_;
};

}  // namespace picklist
