#pragma once
// frmEditAccessory: the update form of accessories, a child window of the main frame that exists once.
#include <QWidget>
#include <array>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;
class QTreeWidget;
namespace picklist {
class ItemPickList;
enum class PickBy;
}

class frmEditAccessory : public QWidget {
    Q_OBJECT
public:
    explicit frmEditAccessory(QWidget* parent = nullptr);

    void Form_Load();
    void LoadList();
    void cmdSave_Click();
    void cmdClear_Click();
    void cmdExit_Click();
    bool ValidateEntry();

    // Controls, in tab order: lvItems txtBox(0) txtBox(1) cboBox(0) txtBox(2..4) datBox cboBox(1)
    // optBox(0..1) rtBox cmdSave cmdClear cmdExit.
    QTreeWidget* lvItems = nullptr;
    picklist::ItemPickList* pickList = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblID = nullptr;
    std::array<QLineEdit*, 5> txtBox{};
    std::array<QComboBox*, 2> cboBox{};
    std::array<QRadioButton*, 2> optBox{};
    QDateEdit* datBox = nullptr;
    QTextEdit* rtBox = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClear = nullptr;
    QPushButton* cmdExit = nullptr;

private:
    void Build();
    void CopyPicked(picklist::PickBy by);
};
