// The window-parameters dialog of a data window's plot ("Параметры окна"): grids, lines or
// points, background and line colour, the axis settings of the plot's axes, the additional line
// and the imported graphics through their own dialogs, and for location windows the location and
// clustering actions (clear, restore, smooth, undo) with the smoothing radius, which act at once
// and stay after Cancel. The opener fills the members, runs the dialog and applies them after OK.
#pragma once

#include "ImpLine.h"
#include "ViewRecords.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <vector>

class CGraphWnd;
class QLineEdit;

class CGSetupDlg : public QDialog
{
    Q_OBJECT
public:
    enum : int {
        IDC_SCALE_GROUP = 1444,
        IDC_SCALE_X = 1058,
        IDC_SCALE_Y = 1059,
        IDC_SCALE_Y2 = 1065,
        IDC_GRID_GROUP = 28140,
        IDC_GRID_X = 1060,
        IDC_GRID_Y = 1063,
        IDC_GRID_Z = 1070,
        IDC_TYPE_GROUP = 1222,
        IDC_LINES = 1061,
        IDC_POINTS = 1062,
        IDC_OVERLAY_GROUP = 28141,
        IDC_LINE = 1012,
        IDC_PICTURE = 1414,
        IDC_BACK_COLOUR = 1039,
        IDC_APPLY_ALL = 1357,
        IDC_LINE_COLOUR = 1064,
        IDC_LOC_GROUP = 1447,
        IDC_CLEAR = 1069,
        IDC_RESTORE = 1068,
        IDC_CLUSTER_GROUP = 1446,
        IDC_SMOOTH = 1067,
        IDC_UNDO = 1066,
        IDC_MESH = 1402,
        IDC_RADIUS_LABEL = 1448,
        IDC_RADIUS_EDIT = 1445,
        IDC_RADIUS_SPIN = 1449,
    };

    // mode 0: a 2-D plot area (plot is its CGraphWnd); any other mode: a 3-D plot of that graph
    // mode (plot is the 3-D window, reached through the 3-D hooks below). The dialog is owned by
    // the plot's top-level window, not by the plot, and ends, cancelled, when the plot goes while
    // it is open (a notice served in its loop may close the plot's window); its actions then
    // touch nothing of the plot.
    CGSetupDlg(QWidget* plot, int mode, int variant, int option);
    ~CGSetupDlg() override;

    // Texts, enabling and the members shown; run when the dialog is first shown (modally or to a
    // handler that answers it in place of a person) and by the tests.
    void OnInitDialog();
    void setVisible(bool visible) override;
    // Controls to members.
    void UpdateData();
    QWidget* Control(int id) const { return m_Controls.value(id); }

    // Commands.
    void OnScale(int which);
    void OnBackColour();
    void OnLineColour();
    void OnApplyAll();
    void OnLine();
    void OnPicture();
    void OnClear();
    void OnRestore();
    void OnSmooth();
    void OnUndo();
    // The up-down control moved to a radius.
    void OnRadius(int radius);

    // The 3-D plot's services: its axis dialogs (0 X, 1 Y, 2 Z), its clear and restore of the
    // located points (1 when done) and its cleared flag.
    std::function<void(int)> m_fn3DAxis;
    std::function<int()> m_fn3DClear;
    std::function<void()> m_fn3DRestore;
    int m_b3DCleared = 0;

    // The plot (null once it has gone).
    QPointer<QWidget> m_p3DGraph;
    QPointer<CGraphWnd> m_pGraph;
    int m_n3DMode = 0;
    int m_n3DVariant = 0;
    int m_n3DOption = 0;
    int m_bSmoothAllowed = 1;
    int m_bLinesOffered = 0;
    uint32_t m_clrBack = 0;
    uint32_t m_clrLine = 0;
    TAGPictureData m_Picture{};
    int m_bPictureChanged = 0;
    double m_dFactorX = 1.0, m_dFactorY = 1.0;
    TAGImportLineData m_ImportLine{};
    int m_nLinePoints = 0;
    std::vector<TAGImpPoint> m_arrLinePoints;
    int32_t m_nLineMin = 0, m_nLineMax = 0;
    int m_bLineToAll = 0;
    int m_bLineChanged = 0;
    int m_nLinesOrPoints = -1;
    int m_bGridX = 0, m_bGridY = 0, m_bGridZ = 0;
    int m_bShapes = 0;
    // The up-down control.
    int m_nRadiusMin = 0, m_nRadiusMax = 0, m_nRadiusPos = 0;

private:
    void Build();
    void Enable(int id, bool on);
    void Hide(int id);
    bool SystemStopped() const;
    void ShowRadius(int radius);

    QHash<int, QWidget*> m_Controls;
    bool m_bInitialised = false;
};
