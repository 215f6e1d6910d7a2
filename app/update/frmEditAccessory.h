#pragma once
// frmEditAccessory: the update form of accessories, a child window of the main frame that exists once.
#include "UpdateFormKit.h"

#include <array>

namespace picklist {
class ListView;
enum class PickBy;
}  // namespace picklist

class frmEditAccessory : public updateform::Form {
    Q_OBJECT
public:
    explicit frmEditAccessory(QWidget* parent = nullptr);

    void Form_Load() override;
    void cmdSave_Click() override;
    void cmdClear_Click() override;
    bool ValidateEntry() override;

    // Controls, in tab order: lvItems txtBox(0) txtBox(1) cboBox(0) txtBox(2..4) datBox cboBox(1)
    // optBox(0..1) rtBox cmdSave cmdClear cmdExit.
    picklist::ListView* lvItems = nullptr;
    QLabel* Label1 = nullptr;
    std::array<QLineEdit*, 5> txtBox{};
    std::array<QComboBox*, 2> cboBox{};
    std::array<QRadioButton*, 2> optBox{};
    QDateEdit* datBox = nullptr;
    QTextEdit* rtBox = nullptr;

private:
    void Build();
    void ResetPicked();  // every field the copy fills, emptied
    void CopyPicked(picklist::PickBy by);
};
