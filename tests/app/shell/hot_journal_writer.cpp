// Leaves a hot journal behind, as a writer killed in the middle of its work does: opens the database
// named on the command line, changes every row and adds many in one transaction, more than its small page
// cache holds (so changed pages reach the database file before any commit), prints "ready" and waits to
// be killed.
//   hot_journal_writer <database file>
#include "ado/ado.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString file = QString::fromLocal8Bit(argv[1]);
    ado::Connection connection;
    connection.ConnectionString = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"%1\";"
                                                 "Jet OLEDB:Database Password=\"%2\";")
                                      .arg(file, ado::ReadPasswordSetting(file));
    connection.Open();
    connection.Execute(QStringLiteral("PRAGMA cache_size = 10"));
    connection.BeginTrans();
    // Every row grows, so the pages that hold the committed rows change too; then new rows.
    connection.Execute(QStringLiteral("UPDATE tblMain SET Notes = ?"), {QString(1500, QLatin1Char('u'))});
    for (int i = 0; i < 300; ++i)
        connection.Execute(QStringLiteral("INSERT INTO tblMain (ItemID, Loco, Notes) VALUES (?, 'YES', ?)"),
                           {QStringLiteral("KSL-U%1").arg(i), QString(1500, QLatin1Char('u'))});
    connection.Execute(QStringLiteral("UPDATE tblOwner SET FullName = 'Not Committed'"));
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        QThread::sleep(60);
}
