// The filtering parameters dialog "Параметры фильтрации". The values and every rule live in
// m_Data (CFilterDlgModel); this window shows them and passes the operator's actions on. Callers
// set m_Data's inputs (and SetDataInfo) before DoModal and read the results after IDOK.
#pragma once

#include "FilterDlgModel.h"

#include <QDialog>
#include <QHash>

class CZKNXMComboBox;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CFilterDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CFilterDlg(QWidget* parent = nullptr);

    // Opens the dialog (OnInitDialog) and runs it modally: IDOK or IDCANCEL.
    int DoModal();
    void OnInitDialog();

    // The control of an id.
    QWidget* Control(int id) const { return m_controls.value(id); }

    CFilterDlgModel m_Data;

private:
    // Radio pairs by the id of their first (AND) radio: the member they show.
    struct SRadioPair {
        QRadioButton* first = nullptr;
        QRadioButton* second = nullptr;
        QButtonGroup* group = nullptr;
        int* value = nullptr;
    };

    void BuildControls();
    QLabel* AddLabel(int id, UINT textId);
    QLabel* AddText(UINT textId);
    QLineEdit* AddEdit(int id, QString* value, int maxChars = 0);
    QCheckBox* AddCheck(int id, UINT textId, int* value);
    CZKNXMComboBox* AddPicker(int id, CFilterDlgModel::SPicker* picker);
    QPushButton* AddButton(int id, const QString& text);
    void AddRadioPair(int firstId, int secondId, int* value, const QString& first, const QString& second);

    // Values into the controls and back.
    void WriteControls();
    void ReadControls();
    // Runs an action with the controls read before and written after it.
    void Act(const std::function<void()>& action);
    void Focus(int id);

    void OnOk();
    void OnSaveFlt();
    void OnPackParams();

    QHash<int, QWidget*> m_controls;
    QHash<int, QLineEdit*> m_edits;
    QHash<QLineEdit*, QString*> m_editValues;
    QHash<QCheckBox*, int*> m_checkValues;
    QHash<CZKNXMComboBox*, CFilterDlgModel::SPicker*> m_pickers;
    QHash<CZKNXMComboBox*, int> m_pickerGenerations;
    std::vector<SRadioPair> m_radioPairs;
    bool m_bWriting = false;
};
