// The alarm manager: the list of the program's alarms, one row per alarm, with the commands to
// add, edit, copy, remove and move alarms, to select all rows, and to load and save alarm list
// files. It works on its own copy of the frame's array; the frame takes the array back only after
// OK. Built in code; every control carries its number as its object name.
#pragma once

#include "AlarmList.h"

#include "platform/MsgBox.h"
#include "platform/Win.h"

#include <QDialog>

#include <vector>

class IAlarmEnv;
class CKernel;
class QTreeWidget;

class CAlarmMan : public QDialog
{
    Q_OBJECT
public:
    enum {
        IDC_LIST = 1446,
        IDC_SELECT_ALL = 1465,
        IDC_ADD = 1132,
        IDC_EDIT = 1135,
        IDC_UP = 1467,
        IDC_DOWN = 1468,
        IDC_COPY = 1466,
        IDC_REMOVE = 1134,
        IDC_LOAD = 1173,
        IDC_SAVE = 3,
    };

    // The kernel reports file errors and failed allocations (none in tests: nothing is shown).
    CAlarmMan(IAlarmEnv& env, CKernel* kernel, QWidget* parent = nullptr);

    // A copy of the frame's records; FALSE (nothing kept) when it cannot be had.
    BOOL SetAlarmData(UINT count, const TAGAlarmData* records);
    // The edited array (the dialog keeps it) and its count.
    const TAGAlarmData* GetAlarmData(UINT* count) const;
    void FreeAlarmData() { m_List.FreeAlarmData(); }

    void OnInitDialog();
    int DoModal();

    // ---- commands ----
    void OnAdd();
    void OnEdit();
    void OnRemove();
    void OnCopy();
    void OnMoveUp();
    void OnMoveDown();
    void OnSelectAll();
    void OnLoad();
    void OnSave();

    QWidget* Control(int id) const;
    QTreeWidget* List() const { return m_pList; }
    const CAlarmList& Alarms() const { return m_List; }
    // The selected rows, ascending.
    std::vector<UINT> ReadSelection() const;
    void Select(const std::vector<UINT>& rows, bool keepOthers = false);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FillList(bool rebuild);
    void AutoSizeColumns();
    void SetFileCaption(const QString& path);

    IAlarmEnv& m_Env;
    CAlarmList m_List;
    QTreeWidget* m_pList = nullptr;
};
