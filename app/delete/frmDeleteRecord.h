#pragma once
// The delete windows: one design for every kind of item, configured by the kind's member table.
// Locomotives, rolling stock and full sets share the fifteen-column layout (frmDeleteLoco,
// frmDeletecar, frmDeleteSet); track and accessories the seven-column one (frmDeleteTrack,
// frmDeleteAccessory). The picked item is the text of txtBox(0) and nothing else.
#include <QString>
#include <QWidget>
#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
namespace picklist {
class ItemPickList;
class ListView;
}  // namespace picklist

enum class DeleteKind { Loco, Car, Set, Track, Accessory };

struct DeleteMember;
// The form name of a kind ("frmDeleteLoco", "frmDeletecar", ...).
QString DeleteFormName(DeleteKind kind);

class frmDeleteRecord : public QWidget {
    Q_OBJECT
public:
    explicit frmDeleteRecord(DeleteKind kind, QWidget* parent = nullptr);

    DeleteKind kind() const { return kind_; }

    void Form_Load();
    void LoadList();
    void List_Click();                  // a click in the list
    void List_ColumnClick(int column);  // a click on a column header
    void cmdDelete_Click();
    void cmdClear_Click();
    void cmdExit_Click();

    // Controls. The list is named by its kind: lvLocos, lvCars, lvSets or lvItems.
    QLabel* Label1 = nullptr;
    picklist::ListView* lvList = nullptr;
    // Summary captions, left to right: Label13, Label11, Label9, Label7, Label5.
    std::array<QLabel*, 5> lblSummary{};
    std::array<QLineEdit*, 5> txtBox{};
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdClear = nullptr;
    QPushButton* cmdExit = nullptr;

    picklist::ItemPickList* pickList() const { return pickList_; }

private:
    void Build();
    void CopyPicked();

    DeleteKind kind_;
    const DeleteMember& m_;
    picklist::ItemPickList* pickList_ = nullptr;
};
