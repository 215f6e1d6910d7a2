#pragma once
// frmAddTrack: the add form for track. It trims nothing, has no caption highlighting and no Enter moves.
#include "forms/FormKit.h"

class frmAddTrack : public formkit::Form {
    Q_OBJECT
public:
    explicit frmAddTrack(QWidget* parent = nullptr);

    void Form_Load() override;
    void cmdSave_Click() override;
    void cmdClear_Click() override;
    bool ValidateEntry() override;

    // Controls, in tab order: cboBox(0) cboBox(1) txtBox(0..5) datBox cboBox(2) cmdSave cmdClear cmdExit.
    std::array<QComboBox*, 3> cboBox{};
    std::array<QLineEdit*, 6> txtBox{};
    std::array<QLabel*, 9> lbldata{};
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label13 = nullptr;
    QDateEdit* datBox = nullptr;

private:
    void Build();
};
