// Static, read-only recordsets: every row is held on the client, so a recordset stays readable after
// it has been detached from its connection and the connection has been closed.
#include "internal.h"

#include "rt/errors.h"

namespace ado {

namespace {
[[noreturn]] void Closed()
{
    rt::Raise(errObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
}

[[noreturn]] void NoCurrentRow()
{
    rt::Raise(rt::errNoCurrentRecord);
}

[[noreturn]] void NotFound()
{
    rt::Raise(errItemNotFound,
              QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
}
}  // namespace

struct Recordset::Impl {
    QStringList columns;
    QHash<QString, int> index;  // lower-case name -> column (the first column of that name)
    std::vector<QVariantList> rows;
    long pos = 0;  // -1 before the first row (BOF), rows.size() past the last (EOF)
    State state = State::Closed;
    bool detached = false;

    void Load(QStringList names, std::vector<QVariantList> data)
    {
        columns = std::move(names);
        rows = std::move(data);
        index.clear();
        for (int i = 0; i < columns.size(); ++i) {
            const QString key = columns.at(i).toLower();
            if (!index.contains(key))
                index.insert(key, i);
        }
        pos = 0;
        state = State::Open;
    }
    void RequireOpen() const
    {
        if (state != State::Open)
            Closed();
    }
    int Column(const QString& name) const
    {
        RequireOpen();
        auto it = index.constFind(name.toLower());
        if (it == index.constEnd())
            NotFound();
        return it.value();
    }
    const QVariantList& Current() const
    {
        if (rows.empty() || pos < 0 || pos >= long(rows.size()))
            NoCurrentRow();
        return rows[size_t(pos)];
    }
};

Recordset::Recordset() : d(std::make_unique<Impl>())
{
}
Recordset::~Recordset() = default;

RecordsetPtr Recordset::FromRows(const QStringList& columns, std::vector<QVariantList> rows)
{
    for (const QVariantList& row : rows)
        if (row.size() != columns.size())
            rt::Raise(errWrongType,
                      QStringLiteral("A row holds %1 values for %2 columns.").arg(row.size()).arg(columns.size()));
    auto rs = std::make_shared<Recordset>();
    rs->d->Load(columns, std::move(rows));
    return rs;
}

State Recordset::state() const
{
    return d->state;
}

void Recordset::Close()
{
    d->RequireOpen();
    d->state = State::Closed;
    d->rows.clear();
    d->rows.shrink_to_fit();
    d->pos = 0;
}

bool Recordset::BOF() const
{
    d->RequireOpen();
    return d->rows.empty() || d->pos < 0;
}

bool Recordset::AtEOF() const
{
    d->RequireOpen();
    return d->rows.empty() || d->pos >= long(d->rows.size());
}

void Recordset::MoveFirst()
{
    d->RequireOpen();
    if (d->rows.empty())
        NoCurrentRow();
    d->pos = 0;
}

void Recordset::MoveLast()
{
    d->RequireOpen();
    if (d->rows.empty())
        NoCurrentRow();
    d->pos = long(d->rows.size()) - 1;
}

void Recordset::MoveNext()
{
    if (AtEOF())
        NoCurrentRow();
    ++d->pos;
}

void Recordset::MovePrevious()
{
    if (BOF())
        NoCurrentRow();
    --d->pos;
}

long Recordset::RecordCount() const
{
    d->RequireOpen();
    return long(d->rows.size());
}

long Recordset::AbsolutePosition() const
{
    if (BOF() || AtEOF())
        return 0;
    return d->pos + 1;
}

int Recordset::FieldCount() const
{
    d->RequireOpen();
    return int(d->columns.size());
}

QString Recordset::FieldName(int index) const
{
    d->RequireOpen();
    if (index < 0 || index >= d->columns.size())
        NotFound();
    return d->columns.at(index);
}

QVariant Recordset::Fields(const QString& name) const
{
    const int column = d->Column(name);
    return d->Current().at(column);
}

QVariant Recordset::Fields(int index) const
{
    d->RequireOpen();
    if (index < 0 || index >= d->columns.size())
        NotFound();
    return d->Current().at(index);
}

RecordsetPtr Recordset::Chapter(const QString& name) const
{
    const QVariant value = Fields(name);
    if (value.metaType() != QMetaType::fromType<RecordsetPtr>())
        rt::Raise(13, QStringLiteral("Type mismatch"));
    return value.value<RecordsetPtr>();
}

void Recordset::DetachConnection()
{
    d->detached = true;
}
bool Recordset::Detached() const
{
    return d->detached;
}

namespace detail {
RecordsetPtr MakeRecordset(RowSet data)
{
    return Recordset::FromRows(data.columns, std::move(data.rows));
}
}  // namespace detail

}  // namespace ado
