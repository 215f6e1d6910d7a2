// What all five add forms share: the stored rows and their numbering, refused saves, opening twice,
// the pick lists, the item identifier and the running of the checks.
#include "AddFixture.h"
#include "AmountEdges.h"
#include "add/ItemID.h"
#include "forms/PickLists.h"

#include <QFile>

using rt::Answer;
using rt::Icon;

namespace {
// One form of each kind, driven the same way.
struct FormCase {
    // The object name under which FindChildForm looks the window up; OpenFilled also uses it to
    // choose which form to open.
    const char* form;
    const char* menuItem;
    // First line of the box that follows a refused save. The blank at its end belongs to the
    // expected prompt, as it does in the saved and another texts.
    const char* notSaved;
    const char* saved;
    const char* another;
};
// Saved() joins the saved and another texts with two line breaks, so they are kept apart here. The
// order is the order in which the loops below open the forms, and the test that opens each form
// twice counts five windows, so a sixth row would change that number too.
const FormCase kForms[] = {
    {"frmAddLoco", "mnuAddNewLoco", "Locomotive Record was NOT Saved! ", "New Locomotive Record Saved! ",
     "Do you want to add another Locomotive? "},
    {"frmAddCar", "mnuAddNewCar", "Rolling Stock Record was NOT Saved! ", "New Rolling Stock Record Saved! ",
     "Do you want to add another Rolling Stock record? "},
    {"frmAddSet", "mnuAddNewSet", "Full Set Record was NOT Saved! ", "New Full Set Record Saved! ",
     "Do you want to add another Full Set record? "},
    {"frmAddTrack", "mnuAddNewTrack", "Track Record was NOT Saved! ", "New Track Record Saved! ",
     "Do you want to add another Track record? "},
    {"frmAddAccessory", "mnuAddNewAccessory", "Accessory Record was NOT Saved! ", "New Accessory Record Saved! ",
     "Do you want to add another Accessory record? "},
};
}  // namespace

// Lets one loop drive five forms of three different classes: OpenFilled hides the class behind
// formkit::Form, and Texts gives a snapshot that can be compared before and after a command.
class AllAddForms : public AddForms {
protected:
    // Opens the form and fills it with valid entries.
    formkit::Form* OpenFilled(const QString& form)
    {
        // The parameter is generic so that the FillValid overload is chosen from the form's real
        // class; the fixed return type then makes the branches below agree. A null form is passed
        // on unfilled, which leaves the failure to the caller's ASSERT_NE.
        auto filled = [](auto* f) -> formkit::Form* {
            if (f)
                FillValid(f);
            return f;
        };
        if (form == "frmAddTrack")
            return filled(OpenTrack());
        if (form == "frmAddAccessory")
            return filled(OpenAccessory());
        // Names that match none of the comparisons end at the set form, so a misspelled name in
        // kForms would open frmAddSet without an error here.
        return filled(OpenItem(form == "frmAddLoco"  ? ItemKind::Loco
                               : form == "frmAddCar" ? ItemKind::Car
                                                     : ItemKind::Set));
    }
    // The texts of every text box, combo box and notes box of a form.
    static QStringList Texts(QWidget* form)
    {
        // The search goes through all descendants, so the line edits inside the editable combo
        // boxes and the date box are included without being named. The two options are not
        // covered. The order follows the widget tree, so two lists taken from the same open form
        // can be compared entry by entry.
        QStringList texts;
        for (QLineEdit* box : form->findChildren<QLineEdit*>())
            texts << box->text();
        for (QTextEdit* box : form->findChildren<QTextEdit*>())
            texts << box->toPlainText();
        return texts;
    }
};

TEST_F(AllAddForms, OneSaveOfEachKindStoresItsRowUnderTheSharedNumbering)
{
    auto* loco = OpenItem(ItemKind::Loco);
    FillValid(loco);
    // The blanks around the text are there for the check of Notes further down, which expects the
    // stored value to be "Warbonnet" without them.
    Type(loco->rtbox, "  Warbonnet  ");
    boxes->Expect(Correct());
    boxes->Expect(Saved("New Locomotive Record Saved! ", "Do you want to add another Locomotive? ", Answer::No));
    Click(loco->cmdSave);

    auto* car = OpenItem(ItemKind::Car);
    FillValid(car);
    // FillValid has already chosen the first option; choosing the second replaces it, so this is
    // the row where Box must read "NO".
    Choose(car->optBox[1]);
    boxes->Expect(Correct());
    boxes->Expect(
        Saved("New Rolling Stock Record Saved! ", "Do you want to add another Rolling Stock record? ", Answer::No));
    Click(car->cmdSave);

    auto* set = OpenItem(ItemKind::Set);
    FillValid(set);
    boxes->Expect(Correct());
    boxes->Expect(Saved("New Full Set Record Saved! ", "Do you want to add another Full Set record? ", Answer::No));
    Click(set->cmdSave);

    auto* track = OpenTrack();
    FillValid(track);
    boxes->Expect(Correct());
    boxes->Expect(Saved("New Track Record Saved! ", "Do you want to add another Track record? ", Answer::No));
    Click(track->cmdSave);

    auto* acc = OpenAccessory();
    FillValid(acc);
    boxes->Expect(Correct());
    boxes->Expect(Saved("New Accessory Record Saved! ", "Do you want to add another Accessory record? ", Answer::No));
    Click(acc->cmdSave);
    // Answering No closes a form, and closing may still have events waiting; they have to run
    // before the window list is read.
    QApplication::processEvents();
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());

    // Rows come back in the order of ID, so rows[i] is the i-th form saved above. The size is
    // asserted, not just expected, because the indexing below would run past the end of a shorter
    // list.
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 5u);
    // The prefix depends on the kind but the number counts all rows together: the track is the
    // first of its kind and still gets 4, because three other items were stored before it.
    const QStringList ids = {"KSL-1", "KSR-2", "KSS-3", "KST-4", "KSA-5"};
    const char* flags[5] = {"Loco", "Car", "FullSet", "Track", "Accessory"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rows[i]["ItemID"].toString(), ids[i]);
        // Each row is checked against all five flags, not just its own. For i = 3 that means Track
        // is "YES" and Loco, Car, FullSet and Accessory are "NO".
        for (const char* flag : flags)
            EXPECT_EQ(rows[i][flag].toString(), QString(flag) == flags[i] ? "YES" : "NO") << i << flag;
        EXPECT_EQ(rows[i]["DateAccquired"].toDate(), QDate::currentDate()) << i;
    }
    const QVariantMap& l = rows[0];
    const QVariantMap expectedLoco = {{"Manufacturer", "Atlas"},  {"RailLine", "Santa Fe"},
                                      {"CarType", "Diesel"},      {"CarNumber", "2343"},
                                      {"Gauge", "HO Gauge"},      {"Curve", "O-31"},
                                      {"CarColor", "Silver"},     {"AccquiredFrom", "Train Show"},
                                      {"Condition", "Excellent"}, {"Box", "YES"},
                                      {"Notes", "Warbonnet"}};
    // Walks the expected columns only, so columns not named in the map are not compared. The
    // amounts are left out of it and checked as numbers, because their text form could differ, as
    // 120.50 does from 120.5.
    for (auto it = expectedLoco.begin(); it != expectedLoco.end(); ++it)
        EXPECT_EQ(l[it.key()].toString(), it.value().toString()) << it.key().toStdString();
    EXPECT_DOUBLE_EQ(l["OriginalCost"].toDouble(), 120.5);
    EXPECT_DOUBLE_EQ(l["CurrentValue"].toDouble(), 150.0);
    EXPECT_EQ(rows[1]["CarType"].toString(), "Caboose");
    EXPECT_EQ(rows[1]["Box"].toString(), "NO");
    // The same box, txtBox[1], supplies CarNumber for a locomotive and SetNumber for a full set.
    EXPECT_EQ(rows[2]["SetNumber"].toString(), "2343");

    const QVariantMap& t = rows[3];
    EXPECT_EQ(t["Manufacturer"].toString(), "Atlas");
    EXPECT_EQ(t["Gauge"].toString(), "HO Gauge");
    EXPECT_EQ(t["TrackType"].toString(), "Code 83 Flex");
    EXPECT_EQ(t["TrackLength"].toInt(), 36);
    EXPECT_EQ(t["TrackPieces"].toInt(), 12);
    EXPECT_EQ(t["AccquiredFrom"].toString(), "Hobby Shop");
    EXPECT_DOUBLE_EQ(t["OriginalCost"].toDouble(), 45.99);
    EXPECT_EQ(t["Condition"].toString(), "Good");

    const QVariantMap& a = rows[4];
    EXPECT_EQ(a["AccessoryName"].toString(), "Water Tower");
    EXPECT_EQ(a["Manufacturer"].toString(), "Walthers");
    EXPECT_EQ(a["Gauge"].toString(), "HO Gauge");
    EXPECT_EQ(a["AccquiredFrom"].toString(), "Auction");
    EXPECT_EQ(a["Notes"].toString(), "Lighted");
    EXPECT_DOUBLE_EQ(a["OriginalCost"].toDouble(), 19.95);
    EXPECT_EQ(a["Condition"].toString(), "As New");
    EXPECT_EQ(a["Box"].toString(), "YES");
}

// The amounts at the edges, typed as the original cost of each add form: below 10^13 they are stored (rounded to
// cents where the form rounds), a larger number is refused with the message of the amounts' range and anything
// else with the amount's message, and nothing is stored.
TEST_F(AllAddForms, OnlyAmountsBelowTenToTheThirteenAreTaken)
{
    for (const FormCase& c : kForms) {
        SCOPED_TRACE(c.form);
        // Decides which expected value applies to a taken amount: the three item forms store it
        // rounded to cents, the track and accessory forms store it as typed.
        const bool rounds = QString(c.form) != "frmAddTrack" && QString(c.form) != "frmAddAccessory";
        for (const AmountEdge& edge : kAmountEdges) {
            if (!TypeableInAnAddForm(edge))
                continue;
            SCOPED_TRACE(edge.typed);
            // Neither a refusal nor the answer Yes closes the form, so from the second amount on
            // this finds the same window again, and FillValid overwrites what the previous round
            // left in it.
            formkit::Form* form = OpenFilled(c.form);
            ASSERT_NE(form, nullptr);
            // The form is known here only by its base class, so the cost box is found by its
            // object name. The accessory form has one text box fewer ahead of it, hence index 3
            // where the others have 4.
            QLineEdit* cost = form->findChild<QLineEdit*>(c.form == QString("frmAddAccessory") ? "txtBox_3"
                                                                                               : "txtBox_4");
            ASSERT_NE(cost, nullptr);
            Type(cost, edge.typed);
            // Rows pile up over all forms and amounts in one database, so each round compares with
            // the count just before its own save.
            const size_t before = Rows().size();
            boxes->Expect(Correct());
            // A taken amount is answered with Yes to keep the form open for the next one. The two
            // refusals differ only in their text: one for input that is no number, one for a
            // number outside the range.
            if (edge.taken == Taken::Yes)
                boxes->Expect(Saved(c.saved, c.another, Answer::Yes));
            else if (edge.taken == Taken::NoNumber)
                boxes->Expect(Box(AmountMessage("Original Cost"), Icon::Exclamation));
            else
                boxes->Expect(Box(AmountRangeMessage("Original Cost"), Icon::Exclamation));
            Click(form->cmdSave);
            // Stops at the first round whose boxes were not the expected ones, before the rows are
            // judged on a save that took another path.
            ASSERT_TRUE(boxes->Verify());
            const auto rows = Rows();
            // After a refusal the typed text stays, has the focus and is fully selected, so that
            // the next key typed replaces it.
            if (edge.taken != Taken::Yes) {
                EXPECT_EQ(rows.size(), before);
                EXPECT_EQ(cost->text(), edge.typed);
                EXPECT_TRUE(cost->hasFocus());
                EXPECT_EQ(cost->selectedText(), cost->text());
                continue;
            }
            ASSERT_EQ(rows.size(), before + 1);
            // Compared with EXPECT_EQ on purpose: EXPECT_DOUBLE_EQ would let a difference in the
            // last few bits pass. The newest row is the last one because Rows() sorts by ID.
            EXPECT_EQ(rows.back()["OriginalCost"].toDouble(), rounds ? edge.rounded : edge.exact);
        }
    }
}

TEST_F(AllAddForms, ASaveTheEngineRefusesKeepsWhatWasTyped)
{
    // The trigger lives in the database and not in a form, so setting it once before the loop
    // makes the insert fail for all five forms.
    RefuseInserts();
    for (const FormCase& c : kForms) {
        formkit::Form* form = OpenFilled(c.form);
        ASSERT_NE(form, nullptr) << c.form;
        const QStringList typed = Texts(form);
        // Three boxes in this order: the question before saving, the engine's own error, then the
        // form's statement that nothing was saved.
        boxes->Expect(Correct());
        boxes->Expect(EngineError());
        boxes->Expect(NotSaved(c.notSaved));
        Click(form->cmdSave);
        EXPECT_EQ(main->FindChildForm(c.form), form) << c.form;
        EXPECT_EQ(Texts(form), typed) << c.form;
    }
    EXPECT_TRUE(Rows().empty());
}

TEST_F(AllAddForms, AnIdentifierWithoutItsNumberIsNeverStored)
{
    const QString database = folder->file("voravizu/zaved.ryx");
    for (const FormCase& c : kForms) {
        formkit::Form* form = OpenFilled(c.form);
        ASSERT_NE(form, nullptr) << c.form;
        // Taken after filling and before the save, so the comparison below shows that the failed
        // save neither cleared nor altered an entry.
        const QStringList typed = Texts(form);
        // The engine cannot give the next number: its message, then the form's, and the fields stay.
        ASSERT_TRUE(QFile::rename(database, database + ".away"));
        boxes->Expect(Correct());
        boxes->Expect(EngineError());
        boxes->Expect(NotSaved(c.notSaved));
        Click(form->cmdSave);
        // The file must be back before the next round opens a form and before Rows() reads it
        // after the loop.
        ASSERT_TRUE(QFile::rename(database + ".away", database));
        EXPECT_EQ(main->FindChildForm(c.form), form) << c.form;
        EXPECT_EQ(Texts(form), typed) << c.form;
    }
    EXPECT_TRUE(Rows().empty());
    // The failed attempts must not leave a recordset behind in this shared variable.
    EXPECT_EQ(rsMain, nullptr);
}

TEST_F(AllAddForms, OpeningAFormTwiceBringsTheOpenOneForward)
{
    for (const FormCase& c : kForms) {
        formkit::Form* form = OpenFilled(c.form);
        ASSERT_NE(form, nullptr) << c.form;
        const QStringList typed = Texts(form);
        // Holding a copy keeps the first engine alive, so an engine created by a second load could
        // not turn up at the same address and pass the comparison below.
        auto engine = objEngine;
        // The same command again: the same window, not loaded again, its entries as they were.
        main->action(c.menuItem)->trigger();
        QApplication::processEvents();
        EXPECT_EQ(main->FindChildForm(c.form), form);
        EXPECT_EQ(objEngine, engine) << c.form;
        EXPECT_EQ(Texts(form), typed) << c.form;
        EXPECT_EQ(main->mdiArea()->activeSubWindow()->widget(), form) << c.form;
    }
    // No form was closed in the loop: five forms and ten commands leave five windows.
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 5);
}

TEST_F(AllAddForms, PickListsAsTheFormsOfferThem)
{
    // The lists are compared in order as well as content. The order matters beyond looks, since a
    // newly loaded item form shows the first entry of each list.
    const QStringList manufacturers = {"Lionel",         "K-Line",  "Walthers", "Accurail", "A-Line",
                                       "American Flyer", "Athearn", "Atlas",    "Bachmann", "Badger",
                                       "Branchline",     "Kadee",   "Kalmbach", "Kato",     "Keystone",
                                       "Marklin",        "Marx",    "MTH",      "Trix",     "Other"};
    const QStringList locoTypes = {"Steam", "Diesel", "Electric", "Other"};
    const QStringList gauges = {"O-Standard", "O-27",    "S Gauge", "HO Gauge", "N Gauge",
                                "G Gauge",    "Z Guage", "Large",   "Other"};
    const QStringList curves = {"O-27", "O-31", "O-36", "O-54", "O-72", "Other"};
    const QStringList conditions = {"New In Box", "As New",       "Excellent",  "Good", "Fair",
                                    "Poor",       "Needs Repair", "Parts Only", "Other"};
    const QStringList carTypes = {"Baggage Car",
                                  "Barrel Car",
                                  "Box Car",
                                  "Box Car - Double Door",
                                  "Box Car - Double Sheathed",
                                  "Box Car - Operating",
                                  "Box Car - PS1",
                                  "Box Car - Reefer",
                                  "Bunk Car",
                                  "Caboose",
                                  "Caboose - Bay Window",
                                  "Caboose - Ext Window",
                                  "Caboose - Work",
                                  "Derrick Car",
                                  "Diner",
                                  "Dump Car",
                                  "Dump Car - Coal",
                                  "Dump Car - Logs",
                                  "Flat Car",
                                  "Flat Car - Husky Stack",
                                  "Flat Car - Piggyback",
                                  "Gondola",
                                  "Hopper",
                                  "Hopper - 3 Bay",
                                  "Hopper - Offset",
                                  "Hopper - Operating",
                                  "Launching Car",
                                  "Log Car",
                                  "Milk Car",
                                  "Milk Car - Operating",
                                  "MOW Car",
                                  "MOW Car - Welding",
                                  "Ore Car",
                                  "Other",
                                  "Passenger - Vista Dome",
                                  "Passenger Car",
                                  "Refrigerator Car",
                                  "Searchlight Car",
                                  "Snow Blower",
                                  "Stock Car",
                                  "Stock Car - 40 Ton",
                                  "Tank Car - 2 Dome",
                                  "Tank Car - 3 Dome",
                                  "Tank Car - Standard",
                                  "Tender",
                                  "Work Car"};
    // Guards the expected list itself: an entry lost while editing it is reported here and not as
    // a difference in the form.
    ASSERT_EQ(carTypes.size(), 46);

    for (ItemKind kind : {ItemKind::Loco, ItemKind::Car, ItemKind::Set}) {
        auto* f = OpenItem(kind);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(Items(f->cboBox[0]), manufacturers);
        // Only rolling stock has its own list of types; the full-set form offers the locomotive
        // types.
        EXPECT_EQ(Items(f->cboBox[1]), kind == ItemKind::Car ? carTypes : locoTypes);
        EXPECT_EQ(Items(f->cboBox[2]), gauges);
        EXPECT_EQ(Items(f->cboBox[3]), curves);
        EXPECT_EQ(Items(f->cboBox[4]), conditions);
        for (QComboBox* box : f->cboBox)
            EXPECT_TRUE(box->isEditable());
    }
    auto* track = OpenTrack();
    EXPECT_EQ(Items(track->cboBox[0]), manufacturers);
    EXPECT_EQ(Items(track->cboBox[1]), gauges);
    EXPECT_EQ(Items(track->cboBox[2]), conditions);
    auto* acc = OpenAccessory();
    EXPECT_EQ(Items(acc->cboBox[0]), gauges);
    EXPECT_EQ(Items(acc->cboBox[1]), conditions);

    // Typed text is what the box holds; the list does not grow, nothing completes the text.
    auto* loco = qobject_cast<frmAddItem*>(main->FindChildForm("frmAddLoco"));
    // "Li" is the beginning of "Lionel", so completion would change it visibly. Return is pressed
    // because an editable QComboBox adds its text to the list on that key unless told otherwise.
    Type(loco->cboBox[0], "Li");
    QTest::keyClick(loco->cboBox[0], Qt::Key_Return);
    EXPECT_EQ(loco->cboBox[0]->currentText(), "Li");
    EXPECT_EQ(Items(loco->cboBox[0]), manufacturers);
}

TEST_F(AllAddForms, BuildItemIDNumbersAfterTheLargestIDOrGivesZero)
{
    // BuildItemID reads through the shared objEngine. No form is opened in this test, so the
    // engine has to be set by hand.
    objEngine = NewEngine();
    EXPECT_EQ(BuildItemID("KSL-"), "KSL-1");  // empty collection
    EXPECT_EQ(rsMain, nullptr);
    QStringList text(9, QString());
    std::vector<double> money(3, 0.0);
    QDate date = QDate::currentDate();
    for (int i = 1; i <= 9; ++i) {
        // Nine rows take the next number to two digits: after KSA-9 the answer must be KSA-10.
        // Only the identifier is filled in; the other eight texts stay empty and the amounts are
        // 0.
        text[0] = QString("KSA-%1").arg(i);
        ASSERT_TRUE(objEngine->AddAccessory(text, date, money));
    }
    EXPECT_EQ(BuildItemID("KSA-"), "KSA-10");
    EXPECT_TRUE(HasItemNumber("KSA-10"));

    objEngine.reset();  // no engine: no number, no message of its own
    // The number 0 marks an identifier that could not be numbered. HasItemNumber turns it down,
    // while a real number starts at 1.
    EXPECT_EQ(BuildItemID("KSL-"), "KSL-0");
    EXPECT_FALSE(HasItemNumber("KSL-0"));
    EXPECT_EQ(rsMain, nullptr);
    EXPECT_EQ(rt::Err().Number, 0);

    // A recordset left in rsMain earlier never gives the number.
    rsMain = ado::Recordset::FromRows({"NewItemID"}, {{QVariant(41)}});
    EXPECT_EQ(BuildItemID("KSR-"), "KSR-0");
    EXPECT_EQ(rsMain, nullptr);
}

TEST_F(AllAddForms, ChecksStopAtTheFirstFailureAndAFailingReadFailsOnlyWhereResumed)
{
    QWidget form;
    QLineEdit box(&form);
    box.setText("x");
    // A check's condition describes the fault: true means it fails. The box holds "x", so IsEmpty
    // gives false and the list passes in both modes, without a box being shown.
    const std::vector<formkit::Check> passing = {{formkit::IsEmpty(&box), "empty", [] {}}};
    EXPECT_TRUE(formkit::RunChecks(&form, passing, formkit::OnError::ResumeNext));
    EXPECT_TRUE(formkit::RunChecks(&form, passing, formkit::OnError::Raise));

    // The first failing check speaks; the ones after it are not asked.
    bool focused = false;
    bool askedAfter = false;
    // The first check passes, the second raises an error while reading, and the third would fail
    // if it were asked. The flags are captured by reference, so they show which parts ran.
    const std::vector<formkit::Check> checks = {
        {formkit::IsEmpty(&box), "empty", [] {}},
        {[]() -> bool { rt::Raise(rt::errTypeMismatch); }, "unreadable", [&] { focused = true; }, Icon::Critical},
        {[&] {
             askedAfter = true;
             return true;
         },
         "after", [] {}},
    };
    // The error state is shared, so it is emptied first; the number read afterwards can then only
    // come from this run.
    rt::Err().Clear();
    boxes->Expect(Box("unreadable", Icon::Critical));
    // With ResumeNext an error raised by the condition counts as a failed check: its message
    // appears with its own icon, its focus step runs, and the error number stays readable in
    // Err().
    EXPECT_FALSE(formkit::RunChecks(&form, checks, formkit::OnError::ResumeNext));
    EXPECT_TRUE(focused);
    EXPECT_FALSE(askedAfter);
    EXPECT_EQ(rt::Err().Number, rt::errTypeMismatch);

    // Raise: the failure goes to the caller, with no message and no focus.
    focused = false;
    // No box is announced for this call, since the error must leave RunChecks before any message.
    EXPECT_THROW(formkit::RunChecks(&form, checks, formkit::OnError::Raise), rt::RuntimeError);
    EXPECT_FALSE(focused);
    EXPECT_FALSE(askedAfter);
    // Leaves no error number behind in the shared state.
    rt::Err().Clear();
}
