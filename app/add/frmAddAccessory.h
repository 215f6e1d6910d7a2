#pragma once
// frmAddAccessory: the add form for accessories. No caption highlighting and no Enter moves.
#include "forms/FormKit.h"

class frmAddAccessory : public formkit::Form {
    Q_OBJECT
public:
    explicit frmAddAccessory(QWidget* parent = nullptr);

    void Form_Load() override;
    void cmdSave_Click() override;
    void cmdClear_Click() override;
    bool ValidateEntry() override;

    // Controls, in tab order: txtBox(0) txtBox(1) cboBox(0) txtBox(2..4) datBox optBox(0..1) cboBox(1)
    // rtBox cmdSave cmdClear cmdExit.
    std::array<QLineEdit*, 5> txtBox{};
    std::array<QComboBox*, 2> cboBox{};
    std::array<QRadioButton*, 2> optBox{};
    QDateEdit* datBox = nullptr;
    QTextEdit* rtBox = nullptr;
    QLabel* Label1 = nullptr;   // title
    QLabel* Label20 = nullptr;  // " Accessory Name"
    QLabel* Label19 = nullptr;  // " Manufacturer"
    QLabel* Label18 = nullptr;  // " Scale / Gauge"
    QLabel* Label17 = nullptr;  // " Accquired From"
    QLabel* Label15 = nullptr;  // " Original Cost"
    QLabel* Label14 = nullptr;  // " Current Value"
    QLabel* Label16 = nullptr;  // " Date Accquired"
    QLabel* Label2 = nullptr;   // " Box Included"
    QLabel* Label3 = nullptr;   // " Condition"
    QLabel* Label13 = nullptr;  // "Notes / Description"

private:
    void Build();
};
