// CProfileDlg: "Настройка профилей аппаратуры": the profile list with choose, add (a copy of the
// selected profile), delete, rename in place and the channel settings of a profile. Everything
// happens on a CProfileListData; the hardware manager applies it after OK.
#pragma once

#include "ProfileListData.h"

#include <QDialog>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

class CProfileDlg : public QDialog
{
    Q_OBJECT
public:
    // changeable: the devices are ready and no data file is loaded (OK, add, choose and delete
    // need it).
    CProfileDlg(CProfileListData* data, bool changeable, QWidget* parent = nullptr);

    void FillList();
    void OnChoose();
    void OnAdd();
    void OnDelete();
    void OnSettings();
    // The end of a label edit with the typed text.
    void OnRenamed(const QString& text);

    // Runs the channel set-up sheet on one record per channel; true after OK.
    std::function<bool(std::vector<TAGChanRecord>&)> m_fnChannelSheet;

    QListWidget* m_pList;
    QLabel* m_pCurrent;
    QPushButton* m_pOk;
    QPushButton* m_pChoose;
    QPushButton* m_pAdd;
    QPushButton* m_pDelete;
    QPushButton* m_pSettings;

private:
    void OnSelectionChanged();
    CProfileListData* m_pData;
    bool m_bChangeable;
    bool m_bFilling = false;
};
