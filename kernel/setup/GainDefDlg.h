// CGainDefDlg: the offset page of the channel set-up sheet (systems without the calibrator page).
// The preamplifier gain, the preamplifier mode (which fixes the intermediate gain) and the zero
// offset of the selected channels; both gains are part of the channel's total gain. A typed value
// within its range is stored at once; a value outside it is never stored: it is refused with a
// warning at Apply and OK and keeps the operator on the page.
#pragma once

#include "ChanPageBase.h"

class QComboBox;
class QLineEdit;

class CGainDefDlg : public CChanPageBase
{
    Q_OBJECT
public:
    CGainDefDlg(CGenChanSetupMod* sheet, CChanSheetModel* model);

    void Fill() override;
    void UpdateControls() override;
    bool Flush() override;
    bool CanLeave() override;
    void ForgetTexts() override;

    // Typing into the preamplifier field (offset false) or the offset field (offset true).
    void OnTyped(bool offset, const QString& text);
    void OnFocus(bool offset);
    void ChooseMode(int index);

    QLineEdit* m_pPreamp = nullptr; // 1317
    QLineEdit* m_pOffset = nullptr; // 1318
    QComboBox* m_pMode = nullptr;   // 1296
    QString m_strPreamp;            // remembered texts
    QString m_strOffset;

private:
    void WriteRow(uint32_t c);
    bool ApplyText(bool offset);
};
