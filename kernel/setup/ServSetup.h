// CServSetup: "Параметры контроллеров": the display of the controllers' service channels (shown,
// colour, text, block, the factors K1 and K2) edited on a working copy, one controller at a time;
// Apply and OK hand the copy to the data manager. The statistics button writes the controllers'
// statistics into the protocol.
#pragma once

#include "ServSetupData.h"

#include <QDialog>

#include <functional>

class CColorStrip;
class CKernel;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class CServSetup : public QDialog
{
    Q_OBJECT
public:
    // kernel may be null (tests): then the records are given with SetRecords.
    explicit CServSetup(CKernel* kernel, QWidget* parent = nullptr);

    void SetRecords(const std::vector<TAGServChannel>& records,
                    const std::vector<std::pair<QString, uint32_t>>& list);
    void OnApply();
    void OnSelectAll();
    void OnShow();
    void OnTextFlag();
    void OnBlock();
    void OnController(int index);
    // "ТестA" and "ТестB": the module test of the chosen controller with 1000 and 10000 packets.
    void OnTestA();
    void OnTestB();

    CServSetupData m_Data;
    QTreeWidget* m_pList;
    QComboBox* m_pControllers;
    QCheckBox* m_pShow;
    QCheckBox* m_pText;
    QCheckBox* m_pBlock;
    QLineEdit* m_pK1;
    QLineEdit* m_pK2;
    QPushButton* m_pColour;
    QPushButton* m_pStatistics;
    QPushButton* m_pTestA;
    QPushButton* m_pTestB;
    // What the test buttons call: the hardware manager's module test (controller identifier,
    // packets); tests put their own here.
    std::function<void(uint32_t, uint32_t)> m_fnTestModules;

private:
    std::vector<int> Selected() const;
    void RunModuleTest(uint32_t packets);
    void FillList();
    void UpdateControls();
    CKernel* m_pKernel;
    CColorStrip* m_pStrip;
    bool m_bFilling = false;
};
