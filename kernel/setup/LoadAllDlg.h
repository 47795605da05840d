// CLoadAllDlg: marks the external filter banks of the filter table that are to be loaded into all
// modules. One check item per distinct bank (high-pass, sampling rate, low-pass); once as many
// banks are checked as the modules have free slots, only the checked ones stay enabled. The marks
// are written into the table as they are clicked.
#pragma once

#include "SetupRecords.h"

#include <QDialog>

#include <vector>

class QListWidget;

class CLoadAllDlg : public QDialog
{
    Q_OBJECT
public:
    CLoadAllDlg(std::vector<TAGFltTable>* table, uint32_t slotCount, uint32_t taken, QWidget* parent = nullptr);

    QListWidget* m_pList = nullptr; // 1462

private:
    void OnCheckChange();
    void EnableItems();

    std::vector<TAGFltTable>* m_pTable;
    uint32_t m_nSlotCount;
    uint32_t m_nTaken;
};
