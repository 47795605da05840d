// The modal dialog "Настройка дополнительной линии": whether a plot shows an additional line, taken
// from a file (a loading curve, read on OK) or from a parametric input's window, with its colour
// and thickness, and whether the setting goes to every time window. The caller fills the members,
// runs the dialog and reads them back after OK.
#pragma once

#include "ImpLine.h"

#include <QDialog>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CImportLine : public QDialog
{
    Q_OBJECT
public:
    enum : int {
        IDC_SHOW = 1334,
        IDC_ALL_WINDOWS = 1340,
        IDC_ALL_LABEL = 1398,
        IDC_FROM_FILE = 1337,
        IDC_FROM_INPUT = 1338,
        IDC_PATH = 1335,
        IDC_BROWSE = 1119,
        IDC_CHANNELS = 1439,
        IDC_COLOUR = 1125,
        IDC_THICKNESS = 1336,
        IDC_SOURCE_GROUP = 28119,
        IDC_THICKNESS_LABEL = 28120,
        IDC_LINE_GROUP = 28121,
        IDC_NAMES = 1339,
        IDC_NAME_LABEL = 28049,
    };

    explicit CImportLine(QWidget* parent = nullptr);

    // Texts, enabling and the two lists.
    void OnInitDialog();
    // Runs the dialog (platform::RunModal, which tests and batch runs answer); IDOK or IDCANCEL.
    int DoModal();

    // Controls to members (save, false with the validation message when the thickness is not 1 to
    // 5) or members to controls.
    bool UpdateData(bool save);
    void UpdateControls();
    QWidget* Control(int id) const { return m_Controls.value(id); }

    void OnShow();
    void OnSource();
    void OnChannelChange();
    void OnBrowse();
    void OnColour();
    void OnOK();

    int m_bShow = 0;
    int m_bAllWindows = 0;
    int m_nThickness = 1;
    QString m_strPath;
    int m_nParamIndex = -1;
    int m_nSource = -1;
    int m_nParamChannel = 0;
    uint32_t m_crColor = 0;
    int m_nPoints = 0;
    int m_bTimeView = 0;
    QString m_strName;
    std::vector<TAGImpPoint> m_arrPoints;
    int32_t m_nMin = 0;
    int32_t m_nMax = 0;
    double m_dDecimals = 0;

private:
    void Build();
    // The colour of the current source: the total colour, or the selected input channel's.
    void TakeSourceColour();

    QHash<int, QWidget*> m_Controls;
};
