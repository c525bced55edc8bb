/*
 * Gives one shared, read-only result of merged rows to two readers: a Qt table model for the grid
 * and a forward cursor for the report. Both fetch a cell's text from the result by row and column
 * when asked. A null result is swapped for MergedResult::Empty(), so the readers use the pointer
 * without testing it.
 */
#include "search/MergedSource.h"

#include "store/WordTable.h"

namespace {

// A name's position in ColumnNames() is cast straight to the enum, so the list must keep the
// enum's order. Case is ignored: "score" finds index 3.
std::optional<MergedResult::Column> ColumnNamed(const QString &name)
{
    const QStringList &names = TMergedSource::ColumnNames();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return MergedResult::Column(i);
    }
    return std::nullopt;
}

} // namespace

TMergedSource::TMergedSource(QObject *parent) : QAbstractTableModel(parent) {}

const QStringList &TMergedSource::ColumnNames()
{
    static const QStringList names{WordTable::WordField, WordTable::DescriptionField, QStringLiteral("List"),
                                   QStringLiteral("Score")};
    return names;
}

void TMergedSource::setResult(std::shared_ptr<const MergedResult> result)
{
    // The row count changes with the pointer, so the swap stays between the two reset calls; views
    // then drop their old indexes.
    beginResetModel();
    result_ = result ? std::move(result) : MergedResult::Empty();
    endResetModel();
}

int TMergedSource::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : result_->count();
}

int TMergedSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(ColumnNames().size());
}

QVariant TMergedSource::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= result_->count() || index.column() >= ColumnNames().size())
        return QVariant();
    if (role == Qt::TextAlignmentRole && index.column() == ScoreColumn)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    return result_->text(index.row(), MergedResult::Column(index.column()));
}

QVariant TMergedSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers fall to the base class, which numbers them from 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnNames().size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return ColumnNames().at(section);
}

TMergedReportSource::TMergedReportSource(std::shared_ptr<const MergedResult> result)
    : result_(result ? std::move(result) : MergedResult::Empty())
{
}

QString TMergedReportSource::fieldText(const QString &field) const
{
    // An unknown field reads as empty text.
    const std::optional<MergedResult::Column> column = ColumnNamed(field);
    return column ? result_->text(row_, *column) : QString();
}
