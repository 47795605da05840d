// The modeless dialog "Линии нагружения": the operator types a loading line as a table of rows
// (X in whole seconds, Y the load, a comment) or loads it from a loading-line file, picks its colour
// and thickness, and applies it: the table becomes an X array and a scaled Y array that the main
// frame takes as its loading line (through the apply hook). The frame owns one, created hidden and
// shown on its command; closing hides it.
#pragma once

#include "LinesTable.h"

#include "platform/Win.h"
#include "views/GridCtrl.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class CLinesDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 243;
    // Rows the operator can add one by one (a loaded file may bring more).
    static constexpr int kMaxRows = CLoadingLineFile::kMaxRows;

    // The hand-over to the main frame: (point count, path, thickness, colour, applied name, shown
    // flag, decimals); the frame reads m_arrX, m_arrY and m_bReport meanwhile. May throw.
    using ApplyHook = std::function<void(uint32_t count, const QString& path, int thickness, uint32_t colour,
                                         const QString& name, int shown, double decimals)>;

    explicit CLinesDlg(QWidget* parent = nullptr);
    ~CLinesDlg() override;

    void SetApplyHook(ApplyHook hook) { m_fnApply = std::move(hook); }

    // Loads a loading-line file into the table; with editOnly it is shown for editing, otherwise
    // applied at once. 0 when the file cannot be opened (nothing changes but the remembered path).
    int LoadFile(const QString& path, BOOL editOnly);
    // Writes the table as a loading-line file (".nag" appended to a name without extension); with
    // clearFirst the table and the line are emptied first.
    void SaveFile(const QString& path, BOOL clearFirst);

    // Handlers.
    void OnAdd();
    void OnInsert();
    void OnDelete();
    void OnClearCells();
    void OnClearAll();
    void OnApply();
    void OnClose();
    void OnOpen();
    void OnSave();
    void OnColor();
    void OnNameChange();
    void OnCellTextEdited(const QString& text);
    void OnRowSpin(int step);
    void OnGridClick();
    void OnGridItemChanged();
    void OnThicknessScroll(int position);

    // The table as rows of cell texts; and filled from rows (the grid gets that many rows).
    std::vector<SLoadingLineRow> Rows() const;
    void SetRows(const std::vector<SLoadingLineRow>& rows);
    QString CellText(int row, int col) const; // row from 1
    void SetCellText(int row, int col, const QString& text);
    void NumberRows();
    // Writes the fields (name, cell text, row count, thickness) to the controls.
    void WriteFields();

    // Members of the dialog's record.
    int m_nXCount = 0;
    int m_nYCount = 0;
    QString m_strPath;
    std::vector<int32_t> m_arrX;
    std::vector<double> m_arrY;
    QString m_strAppliedName;
    int m_nPoints = 0;
    int m_nThickness = 1;
    double m_dDecimals = 0;
    uint32_t m_crColour = 0;
    int m_bShown = 0;
    int m_bReport = 1;
    QString m_strName;
    QString m_strCellText;
    int m_nRowCount = 10;
    int m_nThicknessField = 1;

    // Controls.
    CGridCtrl* m_pGrid = nullptr;         // 1444
    QLineEdit* m_edName = nullptr;        // 1474
    QLineEdit* m_edCellText = nullptr;    // 1475
    QSpinBox* m_spRows = nullptr;         // 1477 with 1479
    QSpinBox* m_spThickness = nullptr;    // 1476 with 1478
    QCheckBox* m_chkSort = nullptr;       // 1480
    QPushButton* m_btnOpen = nullptr;     // 1467
    QPushButton* m_btnSave = nullptr;     // 3
    QPushButton* m_btnInsert = nullptr;   // 1136
    QPushButton* m_btnDelete = nullptr;   // 1172
    QPushButton* m_btnAdd = nullptr;      // 1132
    QPushButton* m_btnClear = nullptr;    // 1448
    QPushButton* m_btnClearAll = nullptr; // 1469
    QPushButton* m_btnApply = nullptr;    // 1472
    QPushButton* m_btnClose = nullptr;    // 1458
    QPushButton* m_btnColor = nullptr;    // 1468

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void OnInitDialog();
    void RefreshRowCount();
    // OK/Cancel question; true for OK.
    static bool Ask(const QString& text);
    void UpdateColorButton();

    ApplyHook m_fnApply;
    bool m_bFilling = false; // the grid's texts are being set by code
};
