#pragma once
// The report data environment: the reports' own connection to the collection database and the eight
// report commands, each leaving its rows in a recordset member for its report design.
#include "ado/ado.h"

#include <QString>
#include <memory>

class DataEnvironment {
public:
    DataEnvironment();
    // Closes every open recordset member and the connection; never raises.
    ~DataEnvironment();
    DataEnvironment(const DataEnvironment&) = delete;
    DataEnvironment& operator=(const DataEnvironment&) = delete;

    // The connection; opened by the first command that runs and kept open.
    ado::Connection conReport;

    // Recordset members: closed until their command has run, then open with its rows.
    ado::RecordsetPtr rscmdCars;
    ado::RecordsetPtr rscmdLoco;
    ado::RecordsetPtr rscmdSets;
    ado::RecordsetPtr rscmdTrack;
    ado::RecordsetPtr rscmdAcc;
    ado::RecordsetPtr rscmdRailLine_Grouping;
    ado::RecordsetPtr rscmdLocoRailLine_Grouping;
    ado::RecordsetPtr rscmdFullSets_Grouping;

    // Commands: run the statement through conReport (opening it when closed) and leave the rows in the
    // member. Raise rt::RuntimeError 3705 when the member is still open, or the data layer's error when
    // the database cannot be opened or the statement fails (the member then stays closed).
    void cmdCars();
    void cmdLoco();
    void cmdSets();
    void cmdTrack();
    void cmdAcc();
    void cmdRailLine_Grouping();
    void cmdLocoRailLine_Grouping();
    void cmdFullSets_Grouping();

    // A command or its member by name ("cmdLoco", "rscmdLoco"); Run raises 3265 for an unknown name.
    void Run(const QString& command);
    ado::RecordsetPtr& Member(const QString& member);

    // The statement text of a command ("" for an unknown name).
    static QString CommandText(const QString& command);

private:
    void Execute(const QString& command, ado::RecordsetPtr& member);
    void OpenConnection();
};

// The one data environment of the program, created when first referred to. Creating it makes shut-down
// release it.
DataEnvironment& DataReport();
// True while the data environment exists.
bool DataReportExists();
// Releases the data environment (closing its connection and recordset members); the next reference
// creates a new one.
void ReleaseTheDataReport();
