// CTextDlg: the text view parameters page: two check lists of the 28 columns, one for the filter
// window and one for the synchronised view. Save writes only the shown flags.
#pragma once

#include "TextColumnsData.h"

#include <QWidget>

class QListWidget;

class CTextDlg : public QWidget
{
    Q_OBJECT
public:
    explicit CTextDlg(QWidget* parent = nullptr);

    void Load(const TAGExportData& e, int systemType);
    void Save(TAGExportData& e);

    QListWidget* m_pLists[2];
};
