// CCfgCreateDlg: "Создание конфигурации комплекса", the two-step wizard: the type of the system,
// then its lines (or boards) and the modules (or channels) on each, shown as a tree while edited.
// The wizard only collects the description (a CCfgCreateData); nothing is applied before Finish.
#pragma once

#include "CfgCreateData.h"

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

class CCfgCreateDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CCfgCreateDlg(QWidget* parent = nullptr);

    CCfgCreateData m_Data;
    int m_nStep = 0;

    void OnNext();
    void OnBack();
    // A spin arrow: +1 up, -1 down.
    void SpinUnits(int arrow);
    void SpinCount(int arrow);
    void BuildTree();

    QTreeWidget* m_pTree;
    QGroupBox* m_pTypeGroup;
    QRadioButton* m_pTypes[CCfgCreateData::kTypes];
    QButtonGroup* m_pTypeButtons;
    QLabel* m_pLabels[3];
    QLineEdit* m_pEdits[3];
    QWidget* m_pSpins[2]; // the up and down arrows of the two counts
    QPushButton* m_pNext;
    QPushButton* m_pBack;

private:
    void ShowStep();
    void ShowValues();
    bool m_bRebuilding = false;
};
