// Asks for the text of a time marker the operator has just set during a measurement. The caption
// shows the marker's time; the text fits the 68-byte text field of a text-marker record.
#pragma once

#include "platform/Win.h"

#include <QDialog>
#include <QString>

class CFieldEdit;

class CMarkerTextDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDC_TEXT = 1008;
    static constexpr int IDC_HIDDEN_DEFAULT = 1009;
    static constexpr int TEXT_FIELD = 68; // text field of a text-marker record
    static constexpr int MAX_TEXT = 67;

    explicit CMarkerTextDlg(QWidget* parent = nullptr);

    // IDOK (the text is read back) or IDCANCEL (Escape or the close box).
    int DoModal();
    // Opening: caption with the time, the text into the edit.
    void OnInitDialog();

    LONG m_nTime = 0;  // seconds since the start of the measurement
    QString m_strText; // the marker's text

private:
    void OnOk();

    CFieldEdit* m_pEdit = nullptr;
};
