// Static, read-only recordsets: every row is held on the client, so a recordset stays readable after
// it has been detached from its connection and the connection has been closed.
#include "internal.h"

#include "rt/errors.h"

#include <algorithm>
#include <sqlite3.h>

namespace ado {

namespace {
// Ends every call that needs an open recordset. The three raisers are [[noreturn]], so callers go
// straight on after a failed check without a return of their own.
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

namespace detail {

namespace {
// A hash of a name that every spelling of it in another case shares (UTF-16 units folded one by one;
// surrogates left out, the comparison that follows tells those apart).
size_t FoldedHash(QStringView name)
{
    size_t hash = 1469598103934665603ULL;
    for (const QChar c : name) {
        char16_t unit = c.unicode();
        // ASCII letters are folded by arithmetic, without the Unicode lookup that other units go
        // through.
        if (unit < 0x80)
            unit = (unit >= 'A' && unit <= 'Z') ? char16_t(unit + ('a' - 'A')) : unit;
        else
            unit = c.isSurrogate() ? 0 : c.toCaseFolded().unicode();
        hash = (hash ^ unit) * 1099511628211ULL;
    }
    return hash;
}
}  // namespace

// Sorting the (hash, column) pairs puts equal hashes side by side and, within one hash, the lower
// column first. Find relies on both.
Columns::Columns(QStringList names, std::vector<Kind> kinds) : names_(std::move(names)), kinds_(std::move(kinds))
{
    byHash_.reserve(size_t(names_.size()));
    for (int i = 0; i < names_.size(); ++i)
        byHash_.emplace_back(FoldedHash(names_.at(i)), i);
    std::sort(byHash_.begin(), byHash_.end());
}

int Columns::Find(QStringView name) const
{
    const size_t hash = FoldedHash(name);
    // Column -1 sorts before every real column, so the search lands on the first entry of this
    // hash. With columns "ID", "Name", "id" the entries for "ID" and "id" are (h, 0) and (h, 2),
    // and Find("Id") starts at the former and returns 0.
    auto it = std::lower_bound(byHash_.begin(), byHash_.end(), std::pair<size_t, int>(hash, -1));
    // Different names can share a hash, so each candidate is compared by its text before it counts
    // as found.
    for (; it != byHash_.end() && it->first == hash; ++it)
        if (name.compare(names_.at(it->second), Qt::CaseInsensitive) == 0)
            return it->second;
    return -1;
}

}  // namespace detail

// -- the current row of a statement being read

int Row::FieldCount() const
{
    return columns_->Count();
}

int Row::Checked(int index) const
{
    if (index < 0 || index >= columns_->Count())
        NotFound();
    // Handing the index back lets callers check and use it in one expression. The check has to
    // come first because Columns::KindOf indexes its vector without one.
    return index;
}

QString Row::FieldName(int index) const
{
    return columns_->Name(Checked(index));
}

int Row::FieldIndex(const QString& name) const
{
    const int column = columns_->Find(name);
    if (column < 0)
        NotFound();
    return column;
}

// Takes the same two steps, ReadValue then ValueOf, that stored rows go through, so a value read
// while stepping equals the one a recordset would give.
QVariant Row::Fields(int index) const
{
    Checked(index);
    return detail::ValueOf(columns_->KindOf(index), detail::ReadValue(stmt_, index, columns_->KindOf(index)));
}

// On success the view points at the statement's own bytes, so it must be used or copied before the
// statement steps on. Null, numbers and blobs give false and leave `utf8` as it was.
bool Row::TextBytes(int index, QByteArrayView* utf8) const
{
    const detail::Kind kind = columns_->KindOf(Checked(index));
    // Dates are stored as text too, but Fields gives them as date values, so they are not offered
    // as plain text.
    if (kind == detail::Kind::Date || kind == detail::Kind::DateTime)
        return false;
    const detail::RawValue raw = detail::ReadValue(stmt_, index, kind);
    if (raw.storage != detail::Storage::Text)
        return false;
    *utf8 = QByteArrayView(raw.bytes, raw.size);
    return true;
}

// True only for a value held as a real. A whole 5 in a Double column arrives as 5.0 and passes,
// while the same 5 in an Int column gives false. The number may be NaN, when such a column holds
// text that spells none.
bool Row::NumberOf(int index, double* number) const
{
    const detail::Kind kind = columns_->KindOf(Checked(index));
    const detail::RawValue raw = detail::ReadValue(stmt_, index, kind);
    if (raw.storage != detail::Storage::Real)
        return false;
    *number = raw.real;
    return true;
}

bool Row::DateOf(int index, QDate* date) const
{
    const detail::Kind kind = columns_->KindOf(Checked(index));
    if (kind != detail::Kind::Date)
        return false;
    const detail::RawValue raw = detail::ReadValue(stmt_, index, kind);
    // An empty text may come without bytes, so "" stands in for the pointer. Text not in the
    // stored form gives false, and Fields then returns it as a string.
    return raw.storage == detail::Storage::Text && detail::StoredDate(raw.size ? raw.bytes : "", raw.size, date);
}

// The rows are held one of two ways: rows a statement gave, shared by every recordset of the statement
// (a chapter sees some of them), or rows given as values (one after another in one list).
struct Recordset::Impl {
    std::shared_ptr<const detail::Columns> columns;
    detail::StoredRowsPtr stored;
    bool chapter = false;  // only the rows of `stored` that `picked` names, in that order
    std::vector<size_t> picked;
    std::vector<QVariant> values;
    long count = 0;
    // An empty recordset keeps 0 here, so BOF and AtEOF test `count` as well.
    long pos = 0;  // -1 before the first row (BOF), count past the last (EOF)
    State state = State::Closed;
    bool detached = false;

    void RequireOpen() const
    {
        if (state != State::Open)
            Closed();
    }
    int Column(QStringView name) const
    {
        RequireOpen();
        const int column = columns->Find(name);
        if (column < 0)
            NotFound();
        return column;
    }
    int Checked(int column) const
    {
        // The open check comes before `columns` is touched, because a recordset that was never
        // filled has no columns object.
        RequireOpen();
        if (column < 0 || column >= columns->Count())
            NotFound();
        return column;
    }
    // The value of `column` (a valid one) in the current row.
    QVariant Value(int column) const
    {
        if (pos < 0 || pos >= count)
            NoCurrentRow();
        const size_t row = size_t(pos);
        if (stored)
            return stored->Value(chapter ? picked[row] : row, column);
        // Values lie row after row: with 3 columns, row 2, column 1 is element 2 * 3 + 1 = 7.
        return values[row * size_t(columns->Count()) + size_t(column)];
    }
};

Recordset::Recordset() : d(std::make_unique<Impl>())
{
}
Recordset::~Recordset() = default;

RecordsetPtr Recordset::FromRows(const QStringList& columns, std::vector<QVariantList> rows)
{
    // Every row must be as wide as the column list, since one short row would shift all values
    // after it in the flat list.
    for (const QVariantList& row : rows)
        if (row.size() != columns.size())
            rt::Raise(errWrongType,
                      QStringLiteral("A row holds %1 values for %2 columns.").arg(row.size()).arg(columns.size()));
    auto rs = std::make_shared<Recordset>();
    Impl& d = *rs->d;
    d.columns = std::make_shared<detail::Columns>(columns);
    d.values.reserve(rows.size() * size_t(columns.size()));
    for (QVariantList& row : rows)
        for (QVariant& value : row)
            d.values.push_back(std::move(value));
    d.count = long(rows.size());
    d.state = State::Open;
    return rs;
}

namespace detail {
RecordsetPtr RecordsetAccess::Over(StoredRowsPtr rows)
{
    auto rs = std::make_shared<Recordset>();
    Recordset::Impl& d = *rs->d;
    // Columns and count are taken before `rows` is moved from.
    d.columns = rows->columns();
    d.count = long(rows->RowCount());
    d.stored = std::move(rows);
    d.state = State::Open;
    return rs;
}

RecordsetPtr RecordsetAccess::Chapter(StoredRowsPtr rows, std::vector<size_t> picked)
{
    auto rs = Over(std::move(rows));
    Recordset::Impl& d = *rs->d;
    d.chapter = true;
    // Replaces the full row count set by Over. With `picked` {4, 7} the count is 2 and position 1
    // reads stored row 7. The indexes are not checked here, so they must be valid rows.
    d.count = long(picked.size());
    d.picked = std::move(picked);
    return rs;
}
}  // namespace detail

State Recordset::state() const
{
    return d->state;
}

void Recordset::Close()
{
    // Closing twice raises an error.
    d->RequireOpen();
    d->state = State::Closed;
    // Lets go of this recordset's share only; other recordsets over the same rows keep them alive.
    d->stored.reset();
    d->picked = {};
    d->values = {};
    d->count = 0;
    d->pos = 0;
}

bool Recordset::BOF() const
{
    d->RequireOpen();
    return d->count == 0 || d->pos < 0;
}

bool Recordset::AtEOF() const
{
    d->RequireOpen();
    return d->count == 0 || d->pos >= d->count;
}

void Recordset::MoveFirst()
{
    d->RequireOpen();
    if (d->count == 0)
        NoCurrentRow();
    d->pos = 0;
}

void Recordset::MoveLast()
{
    d->RequireOpen();
    if (d->count == 0)
        NoCurrentRow();
    d->pos = d->count - 1;
}

void Recordset::MoveNext()
{
    // AtEOF also makes the open check. With 2 rows, a move from position 1 to 2 is allowed and
    // reaches the end; the next one raises an error.
    if (AtEOF())
        NoCurrentRow();
    ++d->pos;
}

void Recordset::MovePrevious()
{
    // From past the end this steps back onto the last row, and from the first row to -1, which is
    // BOF.
    if (BOF())
        NoCurrentRow();
    --d->pos;
}

long Recordset::RecordCount() const
{
    d->RequireOpen();
    return d->count;
}

long Recordset::AbsolutePosition() const
{
    // Counts from 1; 0 means there is no current row.
    if (BOF() || AtEOF())
        return 0;
    return d->pos + 1;
}

int Recordset::FieldCount() const
{
    d->RequireOpen();
    return d->columns->Count();
}

QString Recordset::FieldName(int index) const
{
    return d->columns->Name(d->Checked(index));
}

int Recordset::FieldIndex(const QString& name) const
{
    return d->Column(name);
}

QVariant Recordset::Fields(const QString& name) const
{
    // A closed recordset or unknown name is reported before a missing current row.
    return d->Value(d->Column(name));
}

QVariant Recordset::Fields(int index) const
{
    return d->Value(d->Checked(index));
}

RecordsetPtr Recordset::Chapter(const QString& name) const
{
    const QVariant value = Fields(name);
    // Only rows given through FromRows can hold a recordset, as ValueOf makes none; a null value
    // is a mismatch too. The pointer is shared, so repeated calls on one row return the same child
    // with its current position.
    if (value.metaType() != QMetaType::fromType<RecordsetPtr>())
        rt::Raise(13, QStringLiteral("Type mismatch"));
    return value.value<RecordsetPtr>();
}

void Recordset::DetachConnection()
{
    // Only sets a flag: the rows are already held here, so reading goes on as before.
    d->detached = true;
}
bool Recordset::Detached() const
{
    return d->detached;
}

}  // namespace ado
