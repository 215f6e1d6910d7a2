#pragma once
// frmEditTrack: the update form of track items, a child window of the main frame that exists once.
#include "UpdateFormKit.h"

#include <array>

namespace picklist {
class ListView;
}

class frmEditTrack : public updateform::Form {
    Q_OBJECT
public:
    explicit frmEditTrack(QWidget* parent = nullptr);

    void Form_Load() override;
    void cmdSave_Click() override;
    void cmdClear_Click() override;
    bool ValidateEntry() override;

    // Controls, in tab order: lvTrack cboBox(0) cboBox(1) txtBox(0..3) txtBox(4..5) datBox cboBox(2)
    // cmdSave cmdClear cmdExit.
    picklist::ListView* lvTrack = nullptr;
    QLabel* Label1 = nullptr;
    std::array<QComboBox*, 3> cboBox{};
    std::array<QLineEdit*, 6> txtBox{};
    QDateEdit* datBox = nullptr;

private:
    void Build();
    void ResetPicked();  // every field the copy fills, emptied
    void CopyPicked();
};
