// The borderless child dialog that hosts a grid (CGridCtrl) inside the table and calibration
// windows. The owner lays it out; the grid fills it.
#pragma once

#include "GridCtrl.h"

#include "platform/Win.h"

#include <QDialog>

class CGridDlg : public QDialog
{
public:
    static constexpr int IDD = 178;
    static constexpr int IDC_GRID = 1444;
    // Size of the dialog in dialog units before the owner lays it out.
    static constexpr int WIDTH_DLU = 186;
    static constexpr int HEIGHT_DLU = 90;

    // With a parent the dialog is placed inside it already (hidden until Create).
    explicit CGridDlg(QWidget* pParent = nullptr);
    ~CGridDlg() override;

    // Makes the dialog a visible child of pParent (or of the parent given at construction) and
    // initialises it. FALSE without a parent.
    BOOL Create(QWidget* pParent = nullptr);
    // Initialisation: the grid shows grid lines.
    void OnInitDialog();

    CGridCtrl m_Grid;

protected:
    // Escape and Enter belong to the owner: a child dialog never ends itself.
    void keyPressEvent(QKeyEvent* event) override;
};
