// The data environment DataReport: the connection conReport and the report commands.
#include "DataReport.h"

#include "forms/modGlobal.h"
#include "rt/app.h"
#include "rt/errors.h"

#include <QHash>
#include <QScopeGuard>

namespace {

// Every column of the kind's rows; the grouping commands group them by rail line: one group for each
// rail line, and one for the items without a rail line.
const QHash<QString, QString>& Commands()
{
    static const QHash<QString, QString> texts = {
        {QStringLiteral("cmdCars"), QStringLiteral("SELECT * FROM tblMain WHERE Car = 'YES' ORDER BY CarType")},
        {QStringLiteral("cmdLoco"), QStringLiteral("SELECT * FROM tblMain WHERE Loco = 'YES' ORDER BY CarType")},
        {QStringLiteral("cmdSets"), QStringLiteral("SELECT * FROM tblMain WHERE FullSet = 'YES' ORDER BY CarType")},
        {QStringLiteral("cmdTrack"), QStringLiteral("SELECT * FROM tblMain WHERE Track = 'YES'")},
        {QStringLiteral("cmdAcc"), QStringLiteral("SELECT * FROM tblMain WHERE Accessory = 'YES'")},
        {QStringLiteral("cmdRailLine_Grouping"),
         QStringLiteral(" SHAPE {SELECT * FROM tblMain WHERE Car = 'YES' ORDER BY RailLine}  AS cmdRailLine "
                        "COMPUTE cmdRailLine BY 'RailLine'")},
        {QStringLiteral("cmdLocoRailLine_Grouping"),
         QStringLiteral(" SHAPE {SELECT * FROM tblMain WHERE Loco = 'YES' ORDER BY RailLine}  AS cmdLocoRailLine "
                        "COMPUTE cmdLocoRailLine BY 'RailLine'")},
        {QStringLiteral("cmdFullSets_Grouping"),
         QStringLiteral(" SHAPE {SELECT * FROM tblMain WHERE FullSet = 'YES' ORDER BY RailLine}  AS cmdFullSets "
                        "COMPUTE cmdFullSets BY 'RailLine'")},
    };
    return texts;
}

std::unique_ptr<DataEnvironment>& Instance()
{
    static std::unique_ptr<DataEnvironment> instance;
    return instance;
}

ado::RecordsetPtr ClosedMember()
{
    return std::make_shared<ado::Recordset>();
}

}  // namespace

DataEnvironment::DataEnvironment()
    : rscmdCars(ClosedMember()),
      rscmdLoco(ClosedMember()),
      rscmdSets(ClosedMember()),
      rscmdTrack(ClosedMember()),
      rscmdAcc(ClosedMember()),
      rscmdRailLine_Grouping(ClosedMember()),
      rscmdLocoRailLine_Grouping(ClosedMember()),
      rscmdFullSets_Grouping(ClosedMember())
{
    conReport.cursorLocation = ado::CursorLocation::Client;
}

DataEnvironment::~DataEnvironment()
{
    for (ado::RecordsetPtr* member : {&rscmdCars, &rscmdLoco, &rscmdSets, &rscmdTrack, &rscmdAcc,
                                      &rscmdRailLine_Grouping, &rscmdLocoRailLine_Grouping, &rscmdFullSets_Grouping})
        rt::ResumeNext([member] {
            if (*member && (*member)->state() == ado::State::Open)
                (*member)->Close();
        });
    rt::ResumeNext([this] {
        if (conReport.state() == ado::State::Open)
            conReport.Close();
    });
    rt::Err().Clear();
}

QString DataEnvironment::CommandText(const QString& command)
{
    return Commands().value(command);
}

void DataEnvironment::OpenConnection()
{
    // The password is the database's own setting beside the file in the program folder; the data source
    // itself is named relative to the current folder, which start-up makes the program folder.
    const QString password = ado::ReadPasswordSetting(rt::ResolvePath(QStringLiteral("\\voravizu\\zaved.ryx")));
    conReport.ConnectionString = ado::DatabaseConnectionString(QStringLiteral("VoraVizu\\zaved.ryx"), password,
                                                               /*shaped=*/true);
    conReport.Open();
}

void DataEnvironment::Execute(const QString& command, ado::RecordsetPtr& member)
{
    if (member && member->state() == ado::State::Open)
        rt::Raise(ado::errObjectOpen, QStringLiteral("Operation is not allowed when the object is open."));
    if (conReport.state() != ado::State::Open)
        OpenConnection();
    // The rows are all read into the member: between commands the connection lets its handle, with the pages
    // it read, serve the engine's reads (the lists' among them), and takes it again for the next command.
    ado::RecordsetPtr rows;
    {
        const auto rest = qScopeGuard([this] { conReport.Rest(); });
        rows = conReport.Execute(Commands().value(command));
    }
    if (!rows)
        rows = ClosedMember();
    member = rows;
}

void DataEnvironment::cmdCars()
{
    Execute(QStringLiteral("cmdCars"), rscmdCars);
}
void DataEnvironment::cmdLoco()
{
    Execute(QStringLiteral("cmdLoco"), rscmdLoco);
}
void DataEnvironment::cmdSets()
{
    Execute(QStringLiteral("cmdSets"), rscmdSets);
}
void DataEnvironment::cmdTrack()
{
    Execute(QStringLiteral("cmdTrack"), rscmdTrack);
}
void DataEnvironment::cmdAcc()
{
    Execute(QStringLiteral("cmdAcc"), rscmdAcc);
}
void DataEnvironment::cmdRailLine_Grouping()
{
    Execute(QStringLiteral("cmdRailLine_Grouping"), rscmdRailLine_Grouping);
}
void DataEnvironment::cmdLocoRailLine_Grouping()
{
    Execute(QStringLiteral("cmdLocoRailLine_Grouping"), rscmdLocoRailLine_Grouping);
}
void DataEnvironment::cmdFullSets_Grouping()
{
    Execute(QStringLiteral("cmdFullSets_Grouping"), rscmdFullSets_Grouping);
}

ado::RecordsetPtr& DataEnvironment::Member(const QString& member)
{
    const QString name = member.startsWith(QLatin1String("rs")) ? member.mid(2) : member;
    if (name == QLatin1String("cmdCars"))
        return rscmdCars;
    if (name == QLatin1String("cmdLoco"))
        return rscmdLoco;
    if (name == QLatin1String("cmdSets"))
        return rscmdSets;
    if (name == QLatin1String("cmdTrack"))
        return rscmdTrack;
    if (name == QLatin1String("cmdAcc"))
        return rscmdAcc;
    if (name == QLatin1String("cmdRailLine_Grouping"))
        return rscmdRailLine_Grouping;
    if (name == QLatin1String("cmdLocoRailLine_Grouping"))
        return rscmdLocoRailLine_Grouping;
    if (name == QLatin1String("cmdFullSets_Grouping"))
        return rscmdFullSets_Grouping;
    rt::Raise(ado::errItemNotFound, QStringLiteral("Item cannot be found in the collection corresponding to the "
                                                   "requested name or ordinal."));
}

void DataEnvironment::Run(const QString& command)
{
    if (!Commands().contains(command))
        rt::Raise(ado::errItemNotFound, QStringLiteral("Item cannot be found in the collection corresponding to "
                                                       "the requested name or ordinal."));
    Execute(command, Member(command));
}

DataEnvironment& DataReport()
{
    if (!Instance()) {
        Instance() = std::make_unique<DataEnvironment>();
        ReleaseDataReport = [] { ReleaseTheDataReport(); };
    }
    return *Instance();
}

bool DataReportExists()
{
    return Instance() != nullptr;
}

void ReleaseTheDataReport()
{
    Instance().reset();
}
