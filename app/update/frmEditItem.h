#pragma once
// frmEditLoco, frmEditCar, frmEditSet: one design of update form for locomotives, rolling stock and full
// sets, configured by the kind. Each is a child window of the main frame that exists once.
#include "forms/FieldSets.h"
#include "UpdateFormKit.h"
#include "zaved/interface.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace picklist {
class ListView;
}

enum class EditKind { Loco, Car, Set };

// What differs between the three forms.
struct EditKindDef {
    const char* form;           // "frmEditLoco"
    const char* list;           // "lvLoco"
    const char* captionSuffix;  // ".1  Edit Locomotive"
    const char* title;          // "Update Locomotives"
    const char* picture;        // "\images\tmp-09.wmf"
    const char* typeCaption;
    const char* numberCaption;
    bool carTypes;            // the type list: car types or locomotive types
    const char* numberField;  // CarNumber or SetNumber
    const char* typeHeader;   // list headers of columns 3, 4 and 7
    const char* numberHeader;
    const char* colorHeader;
    ado::RecordsetPtr (_Engine::*read)();
    bool (_Engine::*update)(QStringList&, QDate&, std::vector<std::optional<double>>&);
    const char* typeMissing;
    const char* numberMissing;
    const char* updatedText;
    const char* editAnother;
    const char* updatedTitle;
    const char* notUpdated;
    const char* noRecords;
};
const EditKindDef& EditDef(EditKind kind);

// The controls: lvList, those of formkit::ItemFields, then cmdSave cmdClear cmdExit.
class frmEditItem : public updateform::Form, public formkit::ItemFields {
    Q_OBJECT
public:
    explicit frmEditItem(EditKind kind, QWidget* parent = nullptr);

    void Form_Load() override;
    void cmdSave_Click() override;
    void cmdClear_Click() override;
    bool ValidateEntry() override;

    EditKind kind() const { return kind_; }
    const EditKindDef& def() const { return def_; }

    picklist::ListView* lvList = nullptr;  // lvLoco, lvCars, lvSets

private:
    void Build();
    void CopyPicked();
    void ResetPicked();  // every field the copy fills, emptied

    EditKind kind_;
    const EditKindDef& def_;
};
