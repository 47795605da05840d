// CNetIPDlg: the network connections page of the system set-up sheet: the device list with add,
// change and delete, the time-outs and counters of the network protocol and the temperature
// monitoring. The page works on a CNetSetupData; nothing here talks to a device.
#pragma once

#include "NetSetupData.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class CIPInputDlg;

class CNetIPDlg : public QWidget
{
    Q_OBJECT
public:
    explicit CNetIPDlg(CNetSetupData* data, QWidget* parent = nullptr);

    void Load();
    // The edits into the data; false (range message, edit focused) when a text is refused.
    bool Save();
    void FillDeviceList();

    void OnAdd();
    void OnChange();
    void OnDelete();


    QTreeWidget* m_pList;
    QPushButton* m_pAdd;
    QPushButton* m_pDelete;
    QPushButton* m_pChange;
    QLineEdit* m_pEdits[6]; // net time-out, attempts, command time-out, attempts, info, start
    QCheckBox* m_pTemp;
    QCheckBox* m_pCts;
    QComboBox* m_pPort;

private:
    void UpdateButtons();
    // Runs the address dialog (the dialog seam, which tests answer); true for OK.
    bool RunAddress(CIPInputDlg& dlg);
    CNetSetupData* m_pData;
};
