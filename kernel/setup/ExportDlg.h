// CExportDlg: the export parameters page: a tree of the five export groups with check boxes. An
// item counts (bold) when it and its group are checked; the items of an unchecked group are faded
// and cannot be toggled. The record is written only by Save (the sheet's OK).
#pragma once

#include "ExportTreeData.h"

#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

class CExportDlg : public QWidget
{
    Q_OBJECT
public:
    explicit CExportDlg(QWidget* parent = nullptr);

    void Load(const TAGExportData& e, int systemType);
    void Save(TAGExportData& e) const { m_Data.ToRecord(e); }

    QTreeWidget* Tree() const { return m_pTree; }
    const CExportTreeData& Data() const { return m_Data; }

private:
    void OnItemChanged(QTreeWidgetItem* item, int column);
    void Refresh();
    QTreeWidget* m_pTree;
    CExportTreeData m_Data;
    bool m_bFilling = false;
};
