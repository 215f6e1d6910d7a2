#pragma once
// frmAddLoco, frmAddCar, frmAddSet: one design of add form for locomotives, rolling stock and full
// train sets, configured by the kind. Each is a child window of the main frame that exists once.
#include "forms/FormKit.h"
#include "forms/FieldSets.h"
#include "zaved/interface.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

enum class ItemKind { Loco, Car, Set };

// What differs between the three forms.
struct ItemKindDef {
    const char* form;           // "frmAddLoco"
    const char* captionSuffix;  // ".1  Add Locomotive"
    const char* title;          // "Add Locomotive"
    const char* picture;        // "\images\tmp-09.wmf"
    const char* typeCaption;    // "Locomotive Type"
    bool carTypes;              // the type list: car types (sorted) or locomotive types
    const char* numberCaption;  // "Car Number"
    const char* prefix;         // "KSL-"
    bool (_Engine::*add)(QStringList&, QDate&, std::vector<double>&);
    const char* typeMissing;
    const char* numberMissing;
    bool rollingStockChecks;  // box before date, no condition check
    const char* boxMissing;
    const char* savedText;
    const char* addAnother;
    const char* notSaved;
    const char* noRecords;
};
const ItemKindDef& KindDef(ItemKind kind);

// The controls are those of formkit::ItemFields, then cmdSave cmdClear cmdExit.
class frmAddItem : public formkit::Form, public formkit::ItemFields {
    Q_OBJECT
public:
    explicit frmAddItem(ItemKind kind, QWidget* parent = nullptr);

    void Form_Load() override;
    void cmdSave_Click() override;
    void cmdClear_Click() override;
    // Checks the fields in the kind's order; the first failing one gets its message and the focus.
    bool ValidateEntry() override;

    // An amount as typed, rounded to two decimals: "" gives 0; raises 6 when out of range.
    static double Amount(const QString& text);

    ItemKind kind() const { return kind_; }
    const ItemKindDef& def() const { return def_; }

private:
    void Build();

    ItemKind kind_;
    const ItemKindDef& def_;
};
