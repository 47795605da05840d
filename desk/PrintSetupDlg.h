// The print settings dialog: which windows are printed and in which order, how many to a sheet,
// how many copies, and the header and footer lines of every sheet. It works on a copy of the
// frame's print record (SetPrintData before, GetPrintData after OK); OK needs a chosen graph.
#pragma once

#include "PrintData.h"
#include "PrintSetupModel.h"

#include "platform/MsgBox.h"
#include "platform/Win.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

class CPrintSetupDlg : public QDialog
{
    Q_OBJECT
public:
    // Control ids (object names of the controls).
    static constexpr int IDC_ONE = 1121;
    static constexpr int IDC_TWO = 1122;
    static constexpr int IDC_FOUR = 1123;
    static constexpr int IDC_COPIES = 1127;
    static constexpr int IDC_EXISTING = 1130;
    static constexpr int IDC_CHOSEN = 1131;
    static constexpr int IDC_CHOOSE = 1132;
    static constexpr int IDC_CHOOSE_ALL = 1133;
    static constexpr int IDC_UNCHOOSE = 1134;
    static constexpr int IDC_UNCHOOSE_ALL = 1135;
    static constexpr int IDC_COLLATE = 1138;
    static constexpr int IDC_HEADER = 1146;
    static constexpr int IDC_FOOTER = 1147;
    static constexpr int IDC_CLEAR = 1231;

    explicit CPrintSetupDlg(QWidget* parent = nullptr);

    void SetPrintData(const TAGPrintData& data);
    void GetPrintData(TAGPrintData* data) const;
    // Opening: the texts, the record into the controls, the copies at 1.
    void OnInitDialog();
    // IDOK (the record is taken back) or IDCANCEL.
    int DoModal();
    QWidget* Control(int id) const;

private:
    void FillLists();
    void UpdateButtons();
    void OnOK();

    CPrintSetupModel m_Model;
    TAGPrintData m_Result;

    QButtonGroup* m_pPerPage = nullptr;
    QSpinBox* m_pCopies = nullptr;
    QCheckBox* m_pCollate = nullptr;
    QListWidget* m_pExisting = nullptr;
    QListWidget* m_pChosen = nullptr;
    QPushButton* m_pChoose = nullptr;
    QPushButton* m_pChooseAll = nullptr;
    QPushButton* m_pUnchoose = nullptr;
    QPushButton* m_pUnchooseAll = nullptr;
    QLineEdit* m_pHeader = nullptr;
    QLineEdit* m_pFooter = nullptr;
    QPushButton* m_pOk = nullptr;
};
