// The modal dialog "Параметры шкалы" in which the operator edits one axis: range or automatic range,
// linear or logarithmic type, divisions, visibility, colours, amplitude or time units, threshold,
// marker, normalisation and scrolling. It edits a copy of the axis state and hands it back on OK;
// three buttons broadcast the range, the colours or the time unit to all views at once through the
// kernel's shared words and notifications to the main frame.
#pragma once

#include "LengthUnits.h"
#include "ViewRecords.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class CScaleWnd;
class QLabel;

class CScaleSetupDlg : public QDialog
{
    Q_OBJECT
public:
    // Control ids.
    enum : int {
        IDC_LINEAR = 1442,
        IDC_LOG = 1443,
        IDC_FROM = 1027,
        IDC_TO = 1029,
        IDC_AUTO = 1030,
        IDC_AUTO_FROM = 1028,
        IDC_DIVISIONS = 1035,
        IDC_AUTO_DIVISIONS = 1037,
        IDC_MINOR_LABEL = 28048,
        IDC_MINOR = 1036,
        IDC_AUTO_MINOR = 1038,
        IDC_SCROLLING = 1040,
        IDC_SCROLL_SECONDS = 1452,
        IDC_RANGE_TO_ALL = 1284,
        IDC_VISIBLE = 1025,
        IDC_SCALE_COLOUR = 1033,
        IDC_BACK_COLOUR = 1034,
        IDC_COLOURS_TO_ALL = 1285,
        IDC_AMP_GROUP = 1355,
        IDC_UNITS_ADC = 1352,
        IDC_UNITS_MKV = 1353,
        IDC_UNITS_DB = 1084,
        IDC_THRESHOLD = 1026,
        IDC_TIME_GROUP = 1356,
        IDC_UNITS_SEC = 1398,
        IDC_UNITS_MIN = 1399,
        IDC_UNITS_HOUR = 1358,
        IDC_TIME_TO_ALL = 1039,
        IDC_MARKER = 1448,
        IDC_NORMALISE = 1031,
    };

    // A 2-D strip's dialog ends, cancelled, when the strip goes while it is open (a notice served
    // in its loop may close the strip's window); parent is never the strip.
    explicit CScaleSetupDlg(CScaleWnd* axis, QWidget* parent = nullptr);

    // An axis of a 3-D plot as the dialog edits it: a copy of its record, the factor from stored
    // to shown values, the time factor, the decimals of the range texts, whether its values are
    // lengths, and the call that applies an accepted record (false when the axis refuses it, after
    // its own message).
    struct S3DAxis {
        TAGScaleData rec{};
        double dLabelFactor = 1.0;
        double dTimeFactor = 1.0;
        int nDecimals = 0;
        int bLengths = 0;
        std::function<bool(TAGScaleData&)> fnApply;
    };
    explicit CScaleSetupDlg(const S3DAxis& axis, QWidget* parent = nullptr);
    ~CScaleSetupDlg() override;

    // Fills the controls; the opener sets the value kind and the logarithm permission first.
    void OnInitDialog();
    // Runs the dialog (platform::RunModal, which tests and batch runs answer); IDOK or IDCANCEL.
    int DoModal();

    // Controls to members (save) or members to controls; false (with the range message) when a
    // value is out of its range.
    bool UpdateData(bool save);
    QWidget* Control(int id) const { return m_Controls.value(id); }

    // Commands.
    void OnTypeChanged();
    void OnAutoClicked();
    void OnAutoFromClicked();
    void OnAutoDivisionsClicked();
    void OnAutoMinorClicked();
    void OnScrollingClicked();
    void OnAmpUnits(int units);
    void OnTimeUnits(int units);
    void OnRangeTextChanged(int id);
    void OnBackColour();
    void OnScaleColour();
    void OnColoursToAll();
    void OnTimeToAll();
    void OnRangeToAll();
    void OnOK();
    void OnCancel();

    int m_bTimeAxis = 0;
    TAGScaleData m_Rec;
    std::unique_ptr<S3DAxis> m_p3DScale; // the 3-D axis edited, or null
    // The 2-D strip edited (null once it has gone: the dialog then ends and applies nothing).
    QPointer<CScaleWnd> m_pScale;
    int m_nUnits = 0;
    int m_nValueKind = 0;
    int m_bLogAllowed = 0;
    QString m_strTitle;
    int m_bAuto = 0;
    int m_bAutoFrom = 0;
    int m_bFarSide = 0;
    int m_bVisible = 1;
    int m_nReserved = 0;
    int m_nDivisions = 5;
    int m_nMinor = 10;
    int m_bAutoMinor = 0;
    int m_bAutoDivisions = 0;
    double m_dTo = 0, m_dFrom = 0;
    QString m_strTo, m_strFrom;
    int m_bThreshold = 0;
    int m_nLog = 0;
    int m_bNormalise = 0;
    int m_bMarker = 0;
    int m_bScrolling = 0;
    uint32_t m_nScrollSeconds = 0;
    CLengthUnits m_LengthUnits;
    QLabel* m_UnitLabel = nullptr;

private:
    // The members from the record copied into m_Rec, with the axis's factors.
    void InitFromRecord(double labelFactor, double timeFactor);
    void BuildControls();
    double LabelFactor() const;
    double TimeFactor() const;
    void Enable(int id, bool on);
    void Hide(int id);
    bool IsChecked(int id) const;
    void SetChecked(int id, bool on);
    bool IsLengthAxis() const;
    // The range edits' texts of the record's range for a time unit.
    void RangeTextsForUnits(int units);
    QString RangeFormat() const;
    bool ChooseColour(uint32_t initial, uint32_t* chosen);

    QHash<int, QWidget*> m_Controls;
    bool m_bFilling = false;
};
