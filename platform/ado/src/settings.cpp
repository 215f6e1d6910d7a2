// The database password setting installed beside the database file ("zaved.ini", [Database] Password=), and
// the connection string that opens the database with it.
#include "internal.h"

#include "rt/app.h"

#include <QFile>
#include <QFileInfo>

namespace ado {

QString ReadPasswordSetting(const QString& databaseFile)
{
    QString path = databaseFile;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString folder = QFileInfo(path).absolutePath();
    QFile file(rt::ResolvePathUnder(folder, QStringLiteral("zaved.ini")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A plain reading: "[Section]" lines and "Key=Value" lines, names without regard to case. The value is
    // everything after the first "=", without surrounding blanks; a value in double quotes keeps its blanks.
    bool inDatabase = false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            inDatabase =
                trimmed.mid(1, trimmed.size() - 2).trimmed().compare(QLatin1String("Database"), Qt::CaseInsensitive) ==
                0;
            continue;
        }
        if (!inDatabase)
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || line.left(eq).trimmed().compare(QLatin1String("Password"), Qt::CaseInsensitive) != 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

namespace {
QString ConnectionValue(const QString& value)
{
    const bool plain = !value.contains(QLatin1Char(';')) && !value.startsWith(QLatin1Char('"')) &&
                       !value.startsWith(QLatin1Char('\'')) && value.trimmed() == value;
    if (plain)
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
}  // namespace

QString DatabaseConnectionString(const QString& dataSource, const QString& password, bool shaped)
{
    const QString source = QStringLiteral("Data Source=") + ConnectionValue(dataSource) + QLatin1Char(';');
    const QString key = QStringLiteral("Jet OLEDB:Database Password=") + ConnectionValue(password) + QLatin1Char(';');
    if (shaped)
        return QStringLiteral("PROVIDER=MSDataShape;DATA PROVIDER=MICROSOFT.JET.OLEDB.4.0;") + source +
               QStringLiteral("Persist Security Info=False;") + key;
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;") + source + key +
           QStringLiteral("User ID=;Persist Security Info=False;");
}

}  // namespace ado
