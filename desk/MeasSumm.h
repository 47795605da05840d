// The new-measurement dialog "Параметры нового измерения": the operator's limits, times, saving
// choices, file names, descriptive texts, frame count, scrolling and pre-filter of the next
// measurement. The values and every rule live in m_Data (CMeasSummModel); this window shows them
// and passes the operator's actions on. The main frame loads m_Data from its measurement record,
// runs the dialog and, after OK, stores m_Data back into the record.
#pragma once

#include "MeasSummModel.h"

#include <QDialog>
#include <QHash>

class CFieldEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CMeasSumm : public QDialog
{
    Q_OBJECT
public:
    CMeasSumm(QWidget* parent, IMeasSummEnv& env);

    // Opens the dialog (OnInitDialog), runs it modally: IDOK or IDCANCEL.
    int DoModal();
    // Opening: the values are adjusted (CMeasSummModel::Open) and written into the controls.
    void OnInitDialog();

    // The control of an id (edits, check boxes, buttons, the frame combo, the free-space text).
    QWidget* Control(int id) const { return m_controls.value(id); }

    CMeasSummModel m_Data;

private:
    void BuildControls();
    CMeasSummModel::Controls ReadControls() const;
    // Writes the values into the controls; with checksOnly the edits and the frame combo keep
    // what the operator typed.
    void WriteControls(bool checksOnly = false);
    void UpdateStates();
    void UpdateFreeSpace();
    // Reads the values back; a refused value is shown and its control focused.
    bool ReadBack();
    void Focus(int id);

    void OnCheck(int id);
    void OnBrowse(int sdo);
    void OnPreFilterSetup();
    void OnOk();

    QLineEdit* AddLineEdit(int id);
    CFieldEdit* AddFieldEdit(int id, int fieldBytes, int maxChars);
    QCheckBox* AddCheck(int id, const QString& text = QString());
    QPushButton* AddButton(int id, UINT textId);

    IMeasSummEnv& m_env;
    QHash<int, QWidget*> m_controls;
    QHash<int, QLineEdit*> m_lineEdits;
    QHash<int, CFieldEdit*> m_fieldEdits;
    QHash<int, QCheckBox*> m_checks;
    QComboBox* m_pFrames = nullptr;
    QLabel* m_pFreeSpace = nullptr;
    bool m_bWriting = false; // controls are being written (their change signals are ignored)
};
