// The burst-filter parameters dialog "Параметры пачки импульсов АЭ". The values and rules live
// in m_Data (CPackFilterDlgModel); this window shows them and passes the operator's actions on.
#pragma once

#include "PackFilterDlgModel.h"

#include <QDialog>
#include <QHash>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QRadioButton;

class CPackFilterDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CPackFilterDlg(QWidget* parent = nullptr);

    // Opens the dialog (OnInitDialog) and runs it modally: IDOK or IDCANCEL.
    int DoModal();
    void OnInitDialog();

    QWidget* Control(int id) const { return m_controls.value(id); }

    CPackFilterDlgModel m_Data;

private:
    void BuildControls();
    QRadioButton* AddRadio(int id, UINT textId, QButtonGroup* group, int value);
    QLineEdit* AddEdit(int id);
    void WriteControls();
    void ReadControls();
    void OnChangeChanList();
    void OnOk();

    QHash<int, QWidget*> m_controls;
    QButtonGroup* m_pAction = nullptr;
    QButtonGroup* m_pStart = nullptr;
    QButtonGroup* m_pMembers = nullptr;
    QLabel* m_pDurationLabel = nullptr;
    bool m_bWriting = false;
};
