#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

class TTableDBF;

// The grid's view of a table object: the rows its cursor shows, fetched by row on demand, so a
// million shown records cost nothing until they are painted.
class TWordGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TWordGridModel(TTableDBF *table, QStringList fields, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QString fieldName(int column) const;

private:
    void tableChanged();
    int columnField(int column) const;

    TTableDBF *table_;
    QStringList fields_;
    mutable std::vector<int> fieldIndexes_; // resolved while the table is open
    int rows_ = 0;
};
