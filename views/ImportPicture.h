// The modal dialog "Настройка импортируемой графики": the picture laid under a plot's data (its
// file, its shift and size in the units of the view's axes, and whether its height follows its
// width), or, in the mesh mode of the 3-D views, only the mesh file. The caller fills the members,
// runs the dialog and reads them back after OK; OK finds the picture's kind and refuses a file
// that is none of the kinds the plot can draw.
#pragma once

#include "LengthUnits.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

class CGraphWnd;

class CImportPicture : public QDialog
{
    Q_OBJECT
public:
    enum : int {
        IDC_SHOW = 1416,
        IDC_PATH = 1415,
        IDC_BROWSE = 1119,
        IDC_FILE_GROUP = 28110,
        IDC_PLACE_GROUP = 28111,
        IDC_SHIFT_GROUP = 28112,
        IDC_SHIFT_X_LABEL = 28113,
        IDC_SHIFT_Y_LABEL = 28114,
        IDC_SHIFT_X = 1311,
        IDC_SHIFT_Y = 1312,
        IDC_SIZE_GROUP = 28115,
        IDC_SIZE_H_LABEL = 28116,
        IDC_SIZE_V_LABEL = 28117,
        IDC_SIZE_H = 1313,
        IDC_SIZE_V = 1314,
        IDC_KEEP = 1417,
        IDC_KEEP_LABEL = 28118,
    };
    // The largest size the size fields take.
    static constexpr int kMaxSize = 1000000000;

    explicit CImportPicture(QWidget* parent = nullptr);

    void OnInitDialog();
    // Runs the dialog (platform::RunModal, which tests and batch runs answer); IDOK or IDCANCEL.
    int DoModal();

    // Controls to members (save; false with the validation message when a size is out of 1 to
    // 10^9 or a shift is no number) or members to controls.
    bool UpdateData(bool save);
    void UpdateControls();
    QWidget* Control(int id) const { return m_Controls.value(id); }

    void OnShow();
    void OnBrowse();
    void OnOK();

    int m_bShow = 0;
    int32_t m_nShiftX = 0;
    int32_t m_nShiftY = 0;
    int m_nSizeH = 0;
    int m_nSizeV = 0;
    QString m_strPath;
    int m_bKeepAspect = 0;
    int m_nKind = 0;
    int m_bPictureMode = 0;
    QPointer<CGraphWnd> m_pGraph; // the plot whose axes are read (null once it has gone)
    CLengthUnits m_Units;

private:
    void Build();
    // The view's axes show lengths (the shifts are then lengths in the current unit).
    bool XLengths() const;
    bool YLengths() const;

    QHash<int, QWidget*> m_Controls;
};
