#pragma once
// The first column of a statement's rows, read straight from a collection through the data layer.
#include "ado/ado.h"

#include <QString>
#include <QStringList>

// `connection` opens `file` in place of its own database when `file` is given.
inline QStringList StoredColumn(const QString& connection, const QString& sql, const QString& file = {})
{
    ado::Connection c;
    c.ConnectionString = file.isEmpty() ? connection : connection + "Data Source=" + file + ";";
    c.Open();
    QStringList values;
    for (auto rs = c.Execute(sql); !rs->AtEOF(); rs->MoveNext())
        values << rs->Fields(0).toString();
    c.Close();
    return values;
}
