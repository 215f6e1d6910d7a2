#pragma once
// frmAddTrack: the add form for track. It trims nothing, has no caption highlighting and no Enter moves.
#include <QString>
#include <QWidget>
#include <array>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class frmAddTrack : public QWidget {
    Q_OBJECT
public:
    explicit frmAddTrack(QWidget* parent = nullptr);

    void Form_Load();
    void cmdSave_Click();
    void cmdClear_Click();
    void cmdExit_Click();
    bool ValidateEntry();

    // Controls, in tab order: cboBox(0) cboBox(1) txtBox(0..5) datBox cboBox(2) cmdSave cmdClear cmdExit.
    std::array<QComboBox*, 3> cboBox{};
    std::array<QLineEdit*, 6> txtBox{};
    std::array<QLabel*, 9> lbldata{};
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label13 = nullptr;
    QDateEdit* datBox = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClear = nullptr;
    QPushButton* cmdExit = nullptr;

private:
    void Build();
};
