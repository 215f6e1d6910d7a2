#pragma once
// frmEditTrack: the update form of track items, a child window of the main frame that exists once.
#include <QWidget>
#include <array>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
namespace picklist {
class ItemPickList;
}

class frmEditTrack : public QWidget {
    Q_OBJECT
public:
    explicit frmEditTrack(QWidget* parent = nullptr);

    void Form_Load();
    void LoadList();
    void cmdSave_Click();
    void cmdClear_Click();
    void cmdExit_Click();
    bool ValidateEntry();

    // Controls, in tab order: lvTrack cboBox(0) cboBox(1) txtBox(0..3) txtBox(4..5) datBox cboBox(2)
    // cmdSave cmdClear cmdExit.
    QTreeWidget* lvTrack = nullptr;
    picklist::ItemPickList* pickList = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblID = nullptr;
    std::array<QComboBox*, 3> cboBox{};
    std::array<QLineEdit*, 6> txtBox{};
    QDateEdit* datBox = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClear = nullptr;
    QPushButton* cmdExit = nullptr;

private:
    void Build();
    void CopyPicked();
};
