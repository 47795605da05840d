/*
 * Shows and edits the oscillograph settings of the selected channels, working directly on entry
 * kOsc of each channel's record in the sheet model. A user action changes the records, either
 * through Edit or through a shared rule function, then rewrites the affected rows, marks the sheet
 * modified and refreshes the controls. WriteRow must run before UpdateControls, because it also
 * brings the derived threshold values in the records up to date. The colour button and the unit
 * buttons take shorter paths, since they change no list text.
 */
#include "OSCSetupMod.h"

#include "ChanPageRules.h"
#include "ColorStrip.h"
#include "GenChanSetupMod.h"

#include "common/ModuleStrings.h"
#include "kernel/KernelIds.h"
#include "kernel/hardware/ZelkorHard.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

using namespace kernelids;

using namespace zk::setup;

namespace
{

constexpr int kOsc = 0; // the page works on oscillograph A (the hidden selector's mode 0)

QLineEdit* ReadOnlyField(QWidget* parent, int width)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setFixedWidth(width);
    return e;
}

// A mode above 3 is shown under the last name, which keeps the index inside the table.
QString SyncName(uint32_t mode)
{
    static constexpr Id names[4] = {IDS_OSC_SYNC_ASYNC, IDS_OSC_SYNC_MASTER, IDS_OSC_SYNC_SLAVE,
                                    IDS_OSC_SYNC_MASTER_SLAVE};
    return zk::LoadString(names[std::min<uint32_t>(mode, 3)]);
}

} // namespace

COSCSetupMod::COSCSetupMod(CGenChanSetupMod* sheet, CChanSheetModel* model) : CChanPageBase(sheet, model)
{
    // The ten titles, the ten numbers passed with them to BuildFrame and the columns 0 to 9 filled
    // in WriteRow have to stay in the same order.
    QStringList titles;
    for (Id id : {IDS_OSC_COL_ON_SAVE, IDS_OSC_COL_CHANNEL, IDS_OSC_COL_WINDOW, IDS_OSC_COL_FREQUENCY,
                  IDS_OSC_COL_POINTS, IDS_OSC_COL_DURATION, IDS_OSC_COL_PRETRIGGER, IDS_OSC_COL_SYNC,
                  IDS_OSC_COL_THRESH_DB, IDS_OSC_COL_THRESH_ADC})
        titles << zk::LoadString(id);
    QVBoxLayout* below = BuildFrame(titles, {73, 62, 38, 60, 60, 60, 60, 60, 82, 70}, IDS_OSC_SELECT_ALL);
    auto* grid = new QGridLayout;
    below->addLayout(grid);

    m_pOn = new QCheckBox(zk::LoadString(IDS_OSC_CHECK_ON), this);
    m_pSave = new QCheckBox(zk::LoadString(IDS_OSC_CHECK_SAVE), this);
    m_pChanColour = new QCheckBox(zk::LoadString(IDS_OSC_CHANNEL_COLOUR), this);
    m_pColour = new QPushButton(zk::LoadString(IDS_OSC_COLOUR), this);
    m_pColour->setFixedWidth(60);
    grid->addWidget(m_pOn, 0, 0);
    grid->addWidget(m_pSave, 1, 0);
    grid->addWidget(m_pChanColour, 2, 0);
    grid->addWidget(m_pColour, 3, 0);

    auto* lists = new QGridLayout;
    m_pWindow = new QComboBox(this);
    // The two-digit form matters: UpdateControls looks the window up by its text, and window 7 is
    // "07" in both places. A window outside 1 to 49 finds no entry.
    for (int i = 1; i <= 49; ++i)
        m_pWindow->addItem(QString::asprintf("%02d", i));
    m_pFreq = new QComboBox(this);
    m_pPoints = new QComboBox(this);
    m_pSync = new QComboBox(this);
    // The entries stand in mode order, because the handler below stores the chosen index as
    // nSyncMode.
    for (uint32_t i = 0; i < 4; ++i)
        m_pSync->addItem(SyncName(i));
    m_pOscSel = new QComboBox(this);
    for (uint32_t id : {IDS_OSC_SEL_A, IDS_OSC_SEL_B, IDS_OSC_SEL_AB})
        m_pOscSel->addItem(zk::LoadString(id));
    // The selector is hidden and disabled, and Fill sets it back to its first entry.
    m_pOscSel->setEnabled(false);
    m_pOscSel->hide();
    m_pDuration = ReadOnlyField(this, 70);
    lists->addWidget(new QLabel(zk::LoadString(IDS_OSC_WINDOW), this), 0, 0);
    lists->addWidget(m_pWindow, 0, 1);
    lists->addWidget(new QLabel(zk::LoadString(IDS_OSC_FREQUENCY), this), 1, 0);
    lists->addWidget(m_pFreq, 1, 1);
    lists->addWidget(new QLabel(zk::LoadString(IDS_OSC_POINTS), this), 2, 0);
    lists->addWidget(m_pPoints, 2, 1);
    lists->addWidget(new QLabel(zk::LoadString(IDS_OSC_DURATION), this), 3, 0);
    lists->addWidget(m_pDuration, 3, 1);
    grid->addLayout(lists, 0, 1, 4, 1);

    auto* thr = new QGroupBox(zk::LoadString(IDS_OSC_THRESHOLD), this);
    auto* tl = new QGridLayout(thr);
    m_pUnitDb = new QRadioButton(zk::LoadString(IDS_OSC_UNIT_DB), thr);
    m_pUnitAdc = new QRadioButton(zk::LoadString(IDS_OSC_UNIT_ADC), thr);
    m_pDb = ReadOnlyField(thr, 100);
    m_pAdc = ReadOnlyField(thr, 70);
    m_pThreshSpin = MakeSpin([this](bool up) { StepThreshold(up); });
    m_pTied = new QCheckBox(zk::LoadString(IDS_OSC_CHANNEL_THRESHOLD), thr);
    m_pOffset = ReadOnlyField(thr, 50);
    m_pOffsetSpin = MakeSpin([this](bool up) { StepOffset(up); });
    tl->addWidget(m_pDb, 0, 0);
    tl->addWidget(m_pThreshSpin, 0, 1);
    tl->addWidget(m_pUnitDb, 0, 2);
    tl->addWidget(m_pAdc, 1, 0);
    tl->addWidget(m_pUnitAdc, 1, 2);
    tl->addWidget(m_pTied, 2, 0);
    tl->addWidget(m_pOffset, 2, 1);
    tl->addWidget(m_pOffsetSpin, 2, 2);
    grid->addWidget(thr, 0, 2, 4, 1);

    auto* more = new QGridLayout;
    m_pPreOn = new QCheckBox(zk::LoadString(IDS_OSC_PRETRIGGER), this);
    m_pPre = ReadOnlyField(this, 60);
    m_pPreSpin = MakeSpin([this](bool up) { StepPretrigger(up); });
    m_pAeOsc = new QCheckBox(QStringLiteral("AE-OSC"), this);
    // This box only displays: UpdateControls derives its state from the channels' nTimeOption, and
    // no handler is connected to it.
    m_pAeOsc->setEnabled(false);
    more->addWidget(m_pPreOn, 0, 0);
    more->addWidget(m_pPre, 0, 1);
    more->addWidget(m_pPreSpin, 0, 2);
    more->addWidget(new QLabel(zk::LoadString(IDS_OSC_SYNC), this), 1, 0);
    more->addWidget(m_pSync, 1, 1, 1, 2);
    more->addWidget(m_pAeOsc, 2, 0);
    grid->addLayout(more, 0, 3, 4, 1);
    grid->setColumnStretch(4, 1);

    // The offered frequencies and points.
    const SSheetEnv& env = m_pModel->m_Env;
    // With either flag set the lists offer the rates and point counts found in the records, over
    // every oscillograph entry of every channel, instead of what the capabilities allow.
    if (env.bFileLoaded || env.bOscLoaded) {
        for (const TAGChanRecord& r : m_pModel->m_Records)
            for (const TAGOscSettings& o : r.Osc) {
                m_Frequencies.push_back(o.nRate);
                m_Points.push_back(o.nPoints);
            }
    } else {
        // The limits of channel 0 serve for the whole page. nOscLimit holds the lowest and highest
        // point count, then the lowest and highest frequency. Without channels the ranges are 1000
        // to 2000 points and 25 to 1000 for the frequency.
        const bool any = m_pModel->Channels() > 0;
        const TAGChanCaps& info = any ? m_pModel->m_Info[0] : TAGChanCaps{};
        const uint32_t pLo = any ? info.nOscLimit[0] : 1000, pHi = any ? info.nOscLimit[1] : 2000;
        const uint32_t fLo = any ? info.nOscLimit[2] : 25, fHi = any ? info.nOscLimit[3] : 1000;
        const uint16_t type = env.nSystemType;
        // Types 0, 1, 2, 6 and 7 divide the frequency range. The others take one frequency per
        // filter bank, with 2000 for a bank that has 0; without a hardware object their list stays
        // empty.
        if (type <= 2 || type == 6 || type == 7)
            m_Frequencies = DividedFrequencies(fLo, fHi);
        else if (CZelkorHard* hard = m_pSheet->Hard())
            // A copy taken under the lock of the bank table (the thread that loads the banks may
            // still replace it).
            for (const SFilterBank& b : hard->FilterBankWords())
                m_Frequencies.push_back(b.nAdcFreq ? b.nAdcFreq : 2000);
        m_Points = PointsList(pLo, pHi);
    }
    // Zeros are not offered. For types from 2 on, UpdateControls replaces this frequency list as
    // soon as channels are selected; the list of points stays.
    for (uint32_t f : m_Frequencies)
        if (f)
            m_pFreq->addItem(QString::number(f));
    for (uint32_t p : m_Points)
        if (p)
            m_pPoints->addItem(QString::number(p));

    // The new value comes from the records and not from the box, whose own state the click has
    // already altered. If all selected channels are on, they go off; if none or only some are, all
    // go on. The signal clicked is not emitted by setChecked, so refreshing the boxes starts no
    // edit.
    connect(m_pOn, &QCheckBox::clicked, this, [this] {
        const int v = TriState([](const TAGOscSettings& o) { return o.bOn; }) == 1 ? 0 : 1;
        Edit([v](TAGOscSettings& o) { o.bOn = v; });
    });
    connect(m_pSave, &QCheckBox::clicked, this, [this] {
        const int v = TriState([](const TAGOscSettings& o) { return o.bRecord; }) == 1 ? 0 : 1;
        Edit([v](TAGOscSettings& o) { o.bRecord = v; });
    });
    // StripColour depends on this flag, so the strip is repainted after the edit.
    connect(m_pChanColour, &QCheckBox::clicked, this, [this] {
        const int v = TriState([](const TAGOscSettings& o) { return o.bUseChanColor; }) == 1 ? 0 : 1;
        Edit([v](TAGOscSettings& o) { o.bUseChanColor = v; });
        m_pStrip->update();
    });
    // The record stores the opposite sense: the box is ticked when bPretrigOff is 0, so the value
    // is inverted on reading and on writing.
    connect(m_pPreOn, &QCheckBox::clicked, this, [this] {
        const int v = TriState([](const TAGOscSettings& o) { return o.bPretrigOff ? 0 : 1; }) == 1 ? 0 : 1;
        Edit([v](TAGOscSettings& o) { o.bPretrigOff = v ? 0 : 1; });
    });
    // Untying gives the channel its own threshold. The stored dB value is converted to an ADC
    // code, and the dB value is then recomputed from that code so that the pair agrees. Tying
    // leaves both as they are, and WriteRow picks the values to show.
    connect(m_pTied, &QCheckBox::clicked, this, [this] {
        const int v = TriState([](const TAGOscSettings& o) { return int(o.bFollowThresh); }) == 1 ? 0 : 1;
        for (uint32_t c : Selection()) {
            TAGOscSettings& o = m_pModel->m_Records[c].Osc[kOsc];
            o.bFollowThresh = int16_t(v);
            if (!v) {
                o.nThreshADC = m_pModel->DbToAdc(o.fThreshdB, c);
                o.fThreshdB = m_pModel->AdcToDb(o.nThreshADC, c);
            }
            o.bChanged = 1;
        }
        for (uint32_t c : Selection())
            WriteRow(c);
        SetModified();
        UpdateControls();
    });
    connect(m_pColour, &QPushButton::clicked, this, [this] {
        const std::vector<uint32_t> sel = Selection();
        if (sel.empty())
            return;
        // The dialog opens with the common colour of the selection, or with black (0) when the
        // colours differ.
        uint32_t common = m_pModel->m_Records[sel.front()].Osc[kOsc].crColor;
        for (uint32_t c : sel)
            if (m_pModel->m_Records[c].Osc[kOsc].crColor != common)
                common = 0;
        const QColor chosen = QColorDialog::getColor(
            QColor(int(common & 0xFF), int((common >> 8) & 0xFF), int((common >> 16) & 0xFF)), this);
        if (!chosen.isValid())
            return;
        // Red sits in the lowest byte, as in the unpacking above: red 255, green 128, blue 0 give
        // 0x000080FF. An entry that already has the colour is not marked as changed.
        const uint32_t ref = uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 | uint32_t(chosen.blue()) << 16;
        for (uint32_t c : sel) {
            TAGOscSettings& o = m_pModel->m_Records[c].Osc[kOsc];
            if (o.crColor != ref) {
                o.crColor = ref;
                o.bChanged = 1;
            }
        }
        SetModified();
        m_pStrip->update();
    });
    // The signal activated comes only from a user's choice, so the setCurrentIndex calls in
    // UpdateControls do not write back into the records. The text "07" is read as decimal 7.
    connect(m_pWindow, &QComboBox::activated, this, [this](int i) {
        const uint32_t w = m_pWindow->itemText(i).toUInt();
        Edit([w](TAGOscSettings& o) { o.nWindow = w; });
    });
    connect(m_pFreq, &QComboBox::activated, this, [this](int i) { ChooseFrequency(m_pFreq->itemText(i).toUInt()); });
    connect(m_pPoints, &QComboBox::activated, this, [this](int i) { ChoosePoints(m_pPoints->itemText(i).toUInt()); });
    connect(m_pSync, &QComboBox::activated, this, [this](int i) {
        Edit([i](TAGOscSettings& o) { o.nSyncMode = uint32_t(i); });
    });
    // The unit belongs to the sheet and not to a channel: 0 is dB, 1 is ADC. It takes effect at
    // the next threshold step and changes no record.
    connect(m_pUnitDb, &QRadioButton::clicked, this, [this] { m_pSheet->m_nOscUnit = 0; });
    connect(m_pUnitAdc, &QRadioButton::clicked, this, [this] { m_pSheet->m_nOscUnit = 1; });
}

// The strip takes the channel's colour or the oscillograph's own, as bUseChanColor says. A row
// without a valid channel gets light grey.
uint32_t COSCSetupMod::StripColour(int row) const
{
    const int c = ChannelOfRow(row);
    if (c < 0 || uint32_t(c) >= m_pModel->Channels())
        return 0xC0C0C0;
    const TAGChanRecord& r = m_pModel->m_Records[uint32_t(c)];
    return r.Osc[kOsc].bUseChanColor ? r.crColor : r.Osc[kOsc].crColor;
}

// Writes the ten texts of a channel's row, and does nothing when the channel has no row. It is
// more than display: depending on how the threshold is tied, it recomputes a dB value or an ADC
// code and stores it in the record, so callers run it after each change to the settings.
void COSCSetupMod::WriteRow(uint32_t c)
{
    const int row = RowOfChannel(c);
    if (row < 0)
        return;
    TAGChanRecord& r = m_pModel->m_Records[c];
    TAGOscSettings& o = r.Osc[kOsc];
    QTreeWidgetItem* item = m_pList->topLevelItem(row);
    item->setText(0, QStringLiteral("A %1 %2").arg(o.bOn ? QStringLiteral("∿") : QStringLiteral(" "),
                                                    o.bRecord ? QStringLiteral("▣") : QString()));
    item->setText(1, ChanName(c));
    item->setText(2, QString::asprintf("%02u", o.nWindow));
    item->setText(3, QString::number(o.nRate));
    item->setText(4, QString::number(o.nPoints));
    item->setText(5, QString::number(o.nDuration));
    item->setText(6, o.bPretrigOff ? QStringLiteral("-  ") : QString::number(o.nPretrigger));
    item->setText(7, SyncName(o.nSyncMode));
    // An untied threshold is kept as the ADC code, and its dB value follows from it. Angle
    // brackets in the two branches below mark values taken from the channel's threshold.
    if (!o.bFollowThresh) {
        o.fThreshdB = m_pModel->AdcToDb(o.nThreshADC, c);
        item->setText(8, QString::asprintf("%.2f", double(o.fThreshdB)));
        item->setText(9, QString::number(o.nThreshADC));
    } else if (o.nThreshOffset == 0) {
        r.fThreshdB = m_pModel->AdcToDb(r.nThreshADC, c);
        item->setText(8, QString::asprintf("< %.2f >", double(r.fThreshdB)));
        item->setText(9, QStringLiteral("< %1 >").arg(r.nThreshADC));
    } else {
        // The offset is added in dB and the sum converted to an ADC code: a channel at 40 dB with
        // offset 6 aims at 46 dB. The dB text is computed back from the code, so it shows the
        // level that code stands for, with the offset in parentheses.
        o.nThreshADC = m_pModel->DbToAdc(double(r.fThreshdB) + o.nThreshOffset, c);
        item->setText(8, QString::asprintf("< %.2f(%d) >", double(m_pModel->AdcToDb(o.nThreshADC, c)), int(o.nThreshOffset)));
        item->setText(9, QStringLiteral("< %1 >").arg(o.nThreshADC));
    }
}

// Rebuilds the list from the model. AddRow has to come before WriteRow, which looks up the
// channel's row and would otherwise write nothing. Ticking the unit button at the end emits no
// clicked signal, so the sheet's unit stays as it was.
void COSCSetupMod::Fill()
{
    m_nOscMode = 0;
    m_pOscSel->setCurrentIndex(0);
    m_bFilling = true;
    m_pList->clear();
    for (uint32_t c = 0; c < m_pModel->Channels(); ++c) {
        AddRow(c, QStringList(10, QString()));
        WriteRow(c);
    }
    m_bFilling = false;
    (m_pSheet->m_nOscUnit ? m_pUnitAdc : m_pUnitDb)->setChecked(true);
}

// Returns 0 when the property is off in all selected channels, 1 when it is on in all and 2 when
// they differ. The 2 sticks, because later values are only 0 or 1: on, off, on runs 1, 2, 2. An
// empty selection counts as 0.
int COSCSetupMod::TriState(const std::function<int(const TAGOscSettings&)>& get) const
{
    int s = -1;
    for (uint32_t c : Selection()) {
        const int v = get(m_pModel->m_Records[c].Osc[kOsc]) ? 1 : 0;
        s = s < 0 ? v : (s == v ? s : 2);
    }
    return s < 0 ? 0 : s;
}

// Applies one change to the oscillograph entry of every selected channel, and does nothing while
// the page is not editable. Each entry is marked as changed even if fn stored the value it already
// had.
void COSCSetupMod::Edit(const std::function<void(TAGOscSettings&)>& fn)
{
    const std::vector<uint32_t> sel = Selection();
    if (!Editable())
        return;
    for (uint32_t c : sel) {
        fn(m_pModel->m_Records[c].Osc[kOsc]);
        m_pModel->m_Records[c].Osc[kOsc].bChanged = 1;
        WriteRow(c);
    }
    SetModified();
    UpdateControls();
}

// Brings the controls into line with the selected channels. A value they share is shown; one that
// differs leaves its field blank or its list without a choice. The frequency list is rebuilt
// before its entry is looked up, and the enabling comes last because it uses the tri-state
// results.
void COSCSetupMod::UpdateControls()
{
    const std::vector<uint32_t> sel = Selection();
    const bool editable = Editable();
    for (QLineEdit* e : {m_pDuration, m_pDb, m_pAdc, m_pOffset, m_pPre})
        e->clear();
    const int on = TriState([](const TAGOscSettings& o) { return o.bOn; });
    const int save = TriState([](const TAGOscSettings& o) { return o.bRecord; });
    const int chanColour = TriState([](const TAGOscSettings& o) { return o.bUseChanColor; });
    const int tied = TriState([](const TAGOscSettings& o) { return int(o.bFollowThresh); });
    const int preOn = TriState([](const TAGOscSettings& o) { return o.bPretrigOff ? 0 : 1; });
    // The same folding as in TriState, done here because nTimeOption belongs to the channel record
    // and not to its oscillograph entry. No selection gives 0.
    int aeOsc = -1;
    for (uint32_t c : sel) {
        const int v = m_pModel->m_Records[c].nTimeOption ? 1 : 0;
        aeOsc = aeOsc < 0 ? v : (aeOsc == v ? aeOsc : 2);
    }
    aeOsc = std::max(aeOsc, 0);
    ShowTriState(m_pOn, on);
    ShowTriState(m_pSave, save);
    ShowTriState(m_pChanColour, chanColour);
    ShowTriState(m_pTied, tied);
    ShowTriState(m_pPreOn, preOn);
    ShowTriState(m_pAeOsc, aeOsc);
    // System types from 2 on offer the base frequency divided by powers of two.
    std::vector<uint32_t> offered;
    const uint16_t type = m_pModel->m_Env.nSystemType;
    if (type >= 2 && !sel.empty()) {
        // Only frequencies available to all selected channels remain. The first channel's list is
        // the start, and an entry missing from another channel's list becomes 0 and is skipped:
        // 1000, 500, 250 against 2000, 1000, 500 leaves 1000 and 500.
        const uint32_t c0 = sel.front();
        offered = PowerOfTwoFrequencies(m_pModel->m_Records[c0].Osc[kOsc].nBaseRate, m_pModel->m_Info[c0].nOscExtra[0]);
        for (uint32_t c : sel) {
            const std::vector<uint32_t> own =
                PowerOfTwoFrequencies(m_pModel->m_Records[c].Osc[kOsc].nBaseRate, m_pModel->m_Info[c].nOscExtra[0]);
            for (uint32_t& f : offered)
                if (std::find(own.begin(), own.end(), f) == own.end())
                    f = 0;
        }
        m_pFreq->clear();
        for (uint32_t f : offered)
            if (f)
                m_pFreq->addItem(QString::number(f));
    }
    QString texts[5];
    if (!sel.empty()) {
        // The lowest and highest values are gathered, and equal ends mean a common value:
        // pretriggers 10 and 30 leave the field blank. The starting ends are chosen so that the
        // first channel replaces them; for the offset, 100 and -1 suit offsets from 0 to 100.
        uint32_t preLo = ~0u, preHi = 0, adcLo = ~0u, adcHi = 0;
        int offLo = 100, offHi = -1;
        float common = 0.0f;
        bool first = true;
        bool dbSame = true;
        int rounded = 0;
        bool roundSame = true;
        for (uint32_t c : sel) {
            const TAGChanRecord& r = m_pModel->m_Records[c];
            const TAGOscSettings& o = r.Osc[kOsc];
            // A tied entry shows the channel's threshold here. The offset is not included, as it
            // has a field of its own.
            const uint32_t adc = o.bFollowThresh ? r.nThreshADC : o.nThreshADC;
            const float db = o.bFollowThresh ? r.fThreshdB : o.fThreshdB;
            preLo = std::min(preLo, o.nPretrigger);
            preHi = std::max(preHi, o.nPretrigger);
            adcLo = std::min(adcLo, adc);
            adcHi = std::max(adcHi, adc);
            offLo = std::min<int>(offLo, o.nThreshOffset);
            offHi = std::max<int>(offHi, o.nThreshOffset);
            // Adding 0.5 and taking the floor rounds to the nearest whole dB: 39.8 and 40.2 both
            // give 40.
            const int rd = int(std::floor(double(db) + 0.5));
            const QString t[5] = {QString::asprintf("%02u", o.nWindow), QString::number(o.nRate),
                                  QString::number(o.nPoints), QString::number(o.nDuration), SyncName(o.nSyncMode)};
            if (first) {
                for (int i = 0; i < 5; ++i)
                    texts[i] = t[i];
                common = db;
                rounded = rd;
                first = false;
            } else {
                // A text that differs between channels is emptied, and an empty text later selects
                // index -1 in its list.
                for (int i = 0; i < 5; ++i)
                    if (texts[i] != t[i])
                        texts[i].clear();
                dbSame = dbSame && db == common;
                roundSame = roundSame && rd == rounded;
            }
        }
        if (preLo == preHi)
            m_pPre->setText(QString::number(preLo));
        if (adcLo == adcHi)
            m_pAdc->setText(QString::number(adcLo));
        if (offLo == offHi)
            m_pOffset->setText(QStringLiteral("+%1").arg(offLo));
        // Equal dB values are shown with two decimals. Values that differ but round alike are
        // shown as the whole number, so 39.8 and 40.2 give 40. A common value of exactly 0 also
        // takes the second way and reads 0.
        if (dbSame && common != 0.0f)
            m_pDb->setText(QString::asprintf("%.2f", double(common)));
        else if (roundSame)
            m_pDb->setText(QString::number(rounded));
        m_pDuration->setText(texts[3]);
        // After a threshold step in dB the requested value follows in parentheses, beside the one
        // the records now hold. The flag is cleared below, so the next refresh drops it.
        if (m_bShowRequested && m_pSheet->m_nOscUnit == 0)
            m_pDb->setText(m_pDb->text() + QStringLiteral(" (%1)").arg(m_nRequested));
    }
    m_bShowRequested = false;
    m_pWindow->setCurrentIndex(texts[0].isEmpty() ? -1 : m_pWindow->findText(texts[0]));
    m_pFreq->setCurrentIndex(texts[1].isEmpty() ? -1 : m_pFreq->findText(texts[1]));
    m_pPoints->setCurrentIndex(texts[2].isEmpty() ? -1 : m_pPoints->findText(texts[2]));
    m_pSync->setCurrentIndex(texts[4].isEmpty() ? -1 : m_pSync->findText(texts[4]));
    // Enabling.
    for (QWidget* w : std::initializer_list<QWidget*>{m_pColour, m_pChanColour, m_pWindow, m_pOn, m_pSave, m_pPoints,
                                                      m_pPreSpin, m_pPreOn, m_pUnitDb, m_pUnitAdc})
        w->setEnabled(editable);
    // The frequency can be chosen for types 0, 1, 2 and 6, the synchronisation for types 2 to 5
    // and from 7 on.
    m_pFreq->setEnabled(editable && (type <= 2 || type == 6));
    m_pSync->setEnabled(editable && type > 1 && type != 6);
    // The threshold buttons need a selection with no tied channel. The offset buttons need at
    // least one tied channel, so a mixed selection enables them and blocks the threshold.
    m_pThreshSpin->setEnabled(editable && tied == 0);
    m_pTied->setEnabled(editable && aeOsc == 0);
    m_pOffsetSpin->setEnabled(editable && tied != 0 && aeOsc == 0);
    // The loop above enabled these two together with the rest, and here they are narrowed. The
    // colour button needs every selected channel to use its own oscillograph colour, and the
    // pretrigger buttons need the pretrigger on in all of them.
    if (editable) {
        m_pColour->setEnabled(chanColour == 0);
        m_pPreSpin->setEnabled(preOn == 1);
    }
}

// A value of 0 means the list text was no number, and it is ignored. SetOscRate gets the whole
// selection at once; the rows are then rewritten in full from the records.
void COSCSetupMod::ChooseFrequency(uint32_t value)
{
    if (!Editable() || value == 0)
        return;
    SetOscRate(*m_pModel, Selection(), kOsc, value);
    for (uint32_t c : Selection())
        WriteRow(c);
    SetModified();
    UpdateControls();
}

void COSCSetupMod::ChoosePoints(uint32_t value)
{
    if (!Editable() || value == 0)
        return;
    SetOscPoints(*m_pModel, Selection(), kOsc, value);
    for (uint32_t c : Selection())
        WriteRow(c);
    SetModified();
    UpdateControls();
}

// The value returned by the step is kept for display and the flag raised before UpdateControls,
// which shows it once when the unit is dB.
void COSCSetupMod::StepThreshold(bool up)
{
    if (!Editable())
        return;
    m_nRequested = OscThresholdStep(*m_pModel, Selection(), kOsc, up, m_pSheet->m_nOscUnit);
    m_bShowRequested = true;
    for (uint32_t c : Selection())
        WriteRow(c);
    SetModified();
    UpdateControls();
}

// For a tied channel WriteRow turns the new offset into the ADC code, so the rows are rewritten
// before the controls are refreshed.
void COSCSetupMod::StepOffset(bool up)
{
    if (!Editable())
        return;
    OscOffsetStep(*m_pModel, Selection(), kOsc, up);
    for (uint32_t c : Selection())
        WriteRow(c);
    SetModified();
    UpdateControls();
}

// The limits come from channel 0 and apply to the whole selection, which is why a model without
// channels returns before m_Info[0] is read.
void COSCSetupMod::StepPretrigger(bool up)
{
    if (!Editable() || m_pModel->Channels() == 0)
        return;
    const TAGChanCaps& info = m_pModel->m_Info[0];
    PretriggerStep(*m_pModel, Selection(), kOsc, up, 1, info.nOscExtra[1], info.nOscExtra[2]);
    for (uint32_t c : Selection())
        WriteRow(c);
    SetModified();
    UpdateControls();
}
