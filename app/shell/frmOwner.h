#pragma once
// The owner profile forms: frmAddOwner (first run, modal) and frmEditOwner (update, child window).
// Both have the same seven boxes, the same check and the same highlighting and Enter moves.
#include <QDialog>
#include <QWidget>
#include <array>

class CaptionHighlighter;
class QLabel;
class QLineEdit;
class QPushButton;

// The controls the two forms share, built on `form`.
struct OwnerControls {
    QLabel* Label12 = nullptr;
    std::array<QLabel*, 7> lblData{};
    std::array<QLineEdit*, 7> txtBox{};
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdExit = nullptr;
    CaptionHighlighter* highlighter = nullptr;

    void Build(QWidget* form, const QString& heading);
    // Checks boxes 0 to 5 in order; the first empty one gets its message and the focus.
    bool ValidateOwner(QWidget* form);
    // strText in the OwnerSlots layout: `slotCount` empty slots, 0 to 7 filled from the boxes.
    QStringList OwnerText(int slotCount) const;
};

class frmAddOwner : public QDialog {
    Q_OBJECT
public:
    explicit frmAddOwner(QWidget* parent = nullptr);
    void Form_Load();
    void cmdSave_Click();
    void cmdExit_Click();
    OwnerControls c;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;  // Escape does nothing

private:
    bool Form_QueryUnload();  // true: the close may go on
};

class frmEditOwner : public QWidget {
    Q_OBJECT
public:
    explicit frmEditOwner(QWidget* parent = nullptr);
    void Form_Load();
    void cmdSave_Click();
    void cmdExit_Click();
    OwnerControls c;

private:
    void LoadOwnerFields();
};
