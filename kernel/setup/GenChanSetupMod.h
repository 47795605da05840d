// CGenChanSetupMod: the channel set-up sheet. A modal dialog with a tab per page (main,
// oscillograph, time, calibrator or offset, parametric inputs) over one working copy of every
// channel's settings record (CChanSheetModel). OK and Apply first let every page commit its pending
// texts; a page that refuses a value keeps the sheet open and nothing reaches the devices. Apply
// hands the working copy to the hardware manager (in profile mode it does nothing); OK returns it
// to the caller, Cancel discards it. The hardware manager keeps one sheet for its whole life.
#pragma once

#include "ChanSheetModel.h"

#include "kernel/hardware/HardDialogs.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <vector>

class CKernel;
class CZelkorHard;
class CChanPageBase;
class CChanSetupMod;
class COSCSetupMod;
class CTimeSetupMod;
class CGainDefDlg;
class CCalibrSetupMod;
class CParSetupMod;
class QDialogButtonBox;
class QPushButton;
class QTabWidget;

class CGenChanSetupMod : public QDialog
{
    Q_OBJECT
public:
    CGenChanSetupMod(const QString& caption, QWidget* parent, int startPage);
    ~CGenChanSetupMod() override;

    // The hardware manager the sheet reads channels from and applies to (null: none, as in tests
    // of the pages alone).
    void SetHard(CZelkorHard* hard, CKernel* kernel) { m_pHard = hard; m_pKernel = kernel; }

    // Prepares one opening from the caller's records: the model, the pages and the start page.
    // profile: the records are a profiles dialog's buffer (Apply does nothing). False when the
    // working copy could not be made. The capability blocks are the hardware manager's channels'
    // unless given.
    bool Init(const CHardDialogs::SChannelSheet& io, bool profile, const std::vector<TAGChanCaps>* givenCaps = nullptr);
    // The result of an opening closed with OK.
    void Result(CHardDialogs::SChannelSheet& io) const;

    void AddPages();
    void RemoveAllPages();
    // Apply: every page commits; a refused value stops here (false). Then the working copy goes to
    // the hardware manager; a request to write the data file's configuration ends the sheet.
    bool OnApplyNow();
    // The offset page, when shown, refreshes its fields from the working copy.
    void RefreshIfVisible();
    // A module reported a channel: its capability block and (unless keepSelection) its record are
    // taken into the working copy and its rows redrawn. Runs on the user-interface thread.
    void OnChannelReport(uint32_t channel, const TAGChanRecord& record, const TAGChanCaps& caps,
                         bool keepSelection, uint32_t filterId);

    void SetModified(bool on);
    bool IsModified() const { return m_bModified; }
    QString ChanName(uint32_t c) const;
    CZelkorHard* Hard() const { return m_pHard; }

    CChanSheetModel& Model() { return m_Model; }
    QTabWidget* Tabs() const { return m_pTabs; }
    QPushButton* ApplyButton() const { return m_pApply; }
    CChanSetupMod* MainPage() const { return m_pMain; }
    COSCSetupMod* OscPage() const { return m_pOsc; }
    CTimeSetupMod* TimePage() const { return m_pTime; }
    CGainDefDlg* OffsetPage() const { return m_pOffset; }
    CCalibrSetupMod* CalibrPage() const { return m_pCalibr; }
    CParSetupMod* ParPage() const { return m_pPar; }
    CChanPageBase* CurrentPage() const;

    // Page texts that survive between openings.
    int m_nThreshUnit = 0;   // main page: 0 dB, 1 ADC units
    int m_nOscUnit = 0;      // oscillograph page: 0 dB, 1 ADC units
    int m_nCurrentInput = 0; // parametric-input page

public slots:
    void accept() override;

private:
    bool FlushAll();
    void OnTabChange(int index);

    CZelkorHard* m_pHard = nullptr;
    CKernel* m_pKernel = nullptr;
    CChanSheetModel m_Model;
    bool m_bProfile = false;
    bool m_bModified = false;
    uint32_t m_nChannelSet = 0; // the channel set the working copy was taken from
    int m_nStartPage = 0;
    int m_nLastTab = -1;
    QTabWidget* m_pTabs = nullptr;
    QDialogButtonBox* m_pButtons = nullptr;
    QPushButton* m_pApply = nullptr;
    CChanSetupMod* m_pMain = nullptr;
    COSCSetupMod* m_pOsc = nullptr;
    CTimeSetupMod* m_pTime = nullptr;
    CGainDefDlg* m_pOffset = nullptr;
    CCalibrSetupMod* m_pCalibr = nullptr;
    CParSetupMod* m_pPar = nullptr;
    std::vector<CChanPageBase*> m_Pages; // in tab order
};
