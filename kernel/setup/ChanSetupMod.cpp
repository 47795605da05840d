/*
 * Each operator action here runs a page rule on the sheet's shared working copy for the selected
 * channels, rewrites the affected list rows, marks the sheet modified and then rebuilds the
 * controls from the records. The records are the single source: the widgets are cleared and
 * refilled from them rather than holding values of their own. UpdateControls also leaves behind
 * the filter list that the next filter choice indexes, so it has to run after a change of
 * selection or records. Loading of filter banks takes a separate path, through a copy of the
 * hardware manager's table and load marks handed back by position.
 */
#include "ChanSetupMod.h"

#include "AutoSetupDlg.h"
#include "ChanPageRules.h"
#include "ColorStrip.h"
#include "GenChanSetupMod.h"
#include "LoadAllDlg.h"

#include "common/ModuleStrings.h"
#include "kernel/KernelIds.h"
#include "kernel/hardware/ZelkorHard.h"
#include "platform/Dialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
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

QLineEdit* ReadOnlyField(QWidget* parent, int width)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setFixedWidth(width);
    return e;
}

// Halves go upwards for negative values too: 2.5 gives 3 and -2.5 gives -2, whereas std::round
// would give -3.
int RoundHalfUp(double v)
{
    return int(std::floor(v + 0.5));
}

} // namespace

// Builds the widgets and connects them to the handlers. The connections use clicked and activated,
// which Qt emits for operator actions and not for setChecked or setCurrentIndex, so UpdateControls
// can set the widgets without starting a handler again.
CChanSetupMod::CChanSetupMod(CGenChanSetupMod* sheet, CChanSheetModel* model) : CChanPageBase(sheet, model)
{
    QStringList titles;
    for (Id id : {IDS_CHAN_COL_ON_SHOW, IDS_CHAN_COL_CHANNEL, IDS_CHAN_COL_HIGH_PASS, IDS_CHAN_COL_LOW_PASS,
                  IDS_CHAN_COL_GAIN, IDS_CHAN_COL_THRESH_DB, IDS_CHAN_COL_THRESH_ADC})
        titles << zk::LoadString(id);
    // The titles, the widths, the seven blank cells of Fill and the column numbers in WriteRow
    // share one order; a new column has to be added in all four places.
    QVBoxLayout* below = BuildFrame(titles, {72, 64, 68, 68, 84, 72, 87}, IDS_CHAN_SELECT_ALL);

    auto* grid = new QGridLayout;
    below->addLayout(grid);
    // Switches and colour.
    m_pOn = new QCheckBox(zk::LoadString(IDS_CHAN_ON), this);
    m_pShow = new QCheckBox(zk::LoadString(IDS_CHAN_SHOW), this);
    m_pColour = new QPushButton(zk::LoadString(IDS_CHAN_COLOUR), this);
    m_pColour->setFixedWidth(60);
    grid->addWidget(m_pOn, 0, 0);
    grid->addWidget(m_pShow, 1, 0);
    grid->addWidget(m_pColour, 2, 0);
    // The box's own new check state is ignored: Toggle works out the new value from the summary of
    // the records, and UpdateControls then sets the box to match. This gives a mixed selection a
    // defined result.
    connect(m_pOn, &QCheckBox::clicked, this, [this] {
        Toggle(*m_pModel, Selection(), EToggle::On);
        for (uint32_t c : Selection())
            WriteRow(c);
        SetModified();
        UpdateControls();
    });
    connect(m_pShow, &QCheckBox::clicked, this, [this] {
        Toggle(*m_pModel, Selection(), EToggle::Display);
        for (uint32_t c : Selection())
            WriteRow(c);
        SetModified();
        UpdateControls();
    });
    connect(m_pColour, &QPushButton::clicked, this, [this] { OnColour(); });

    // Filters.
    auto* filters = new QGroupBox(zk::LoadString(IDS_CHAN_FILTERS), this);
    auto* fl = new QGridLayout(filters);
    m_pHighPass = new QComboBox(filters);
    m_pLowPass = new QComboBox(filters);
    m_pTable = new QComboBox(filters);
    m_pLoadAll = new QPushButton(zk::LoadString(IDS_CHAN_FILTERS_ALL), filters);
    fl->addWidget(new QLabel(zk::LoadString(IDS_CHAN_HIGH_PASS), filters), 0, 0);
    fl->addWidget(m_pHighPass, 0, 1);
    fl->addWidget(new QLabel(zk::LoadString(IDS_CHAN_LOW_PASS), filters), 1, 0);
    fl->addWidget(m_pLowPass, 1, 1);
    fl->addWidget(m_pTable, 2, 0, 1, 2);
    fl->addWidget(m_pLoadAll, 3, 0, 1, 2);
    grid->addWidget(filters, 0, 1, 3, 1);
    // The items are padded with blanks, so the text is trimmed before conversion. A text that is
    // no number converts to 0, which ChooseHighPass ignores.
    connect(m_pHighPass, &QComboBox::activated, this,
            [this](int i) { ChooseHighPass(m_pHighPass->itemText(i).trimmed().toUInt()); });
    connect(m_pLowPass, &QComboBox::activated, this,
            [this](int i) { ChooseLowPass(m_pLowPass->itemText(i).trimmed().toUInt()); });
    // The item data is passed on, not the row i, because the rows can be a subset of the list they
    // were taken from.
    connect(m_pTable, &QComboBox::activated, this, [this](int i) { ChooseFilterEntry(m_pTable->itemData(i).toInt()); });
    connect(m_pLoadAll, &QPushButton::clicked, this, [this] { OnLoadAll(); });

    // Gain.
    auto* gain = new QGroupBox(zk::LoadString(IDS_CHAN_GAIN), this);
    auto* gl = new QGridLayout(gain);
    m_pGainField = ReadOnlyField(gain, 60);
    m_pGainSpin = MakeSpin([this](bool up) { StepGain(up); });
    gl->addWidget(m_pGainField, 0, 0);
    gl->addWidget(m_pGainSpin, 0, 1);
    gl->addWidget(new QLabel(zk::LoadString(IDS_CHAN_GAIN_K), gain), 1, 0);
    m_pRangeField = ReadOnlyField(gain, 90);
    gl->addWidget(m_pRangeField, 1, 1);
    grid->addWidget(gain, 0, 2, 3, 1);

    // Threshold.
    auto* thr = new QGroupBox(zk::LoadString(IDS_CHAN_THRESHOLD), this);
    auto* tl = new QGridLayout(thr);
    m_pUnitDb = new QRadioButton(zk::LoadString(IDS_CHAN_UNIT_DB), thr);
    m_pUnitAdc = new QRadioButton(zk::LoadString(IDS_CHAN_UNIT_ADC), thr);
    m_pDbField = ReadOnlyField(thr, 110);
    m_pAdcField = ReadOnlyField(thr, 80);
    m_pThreshSpin = MakeSpin([this](bool up) { StepThreshold(up); });
    m_pAuto = new QCheckBox(zk::LoadString(IDS_CHAN_AUTO), thr);
    m_pDetail = new QPushButton(zk::LoadString(IDS_CHAN_DETAIL), thr);
    tl->addWidget(m_pDbField, 0, 0);
    tl->addWidget(m_pThreshSpin, 0, 1);
    tl->addWidget(m_pUnitDb, 0, 2);
    tl->addWidget(m_pAdcField, 1, 0);
    tl->addWidget(m_pUnitAdc, 1, 2);
    tl->addWidget(m_pAuto, 2, 0);
    tl->addWidget(m_pDetail, 2, 2);
    grid->addWidget(thr, 0, 3, 3, 1);
    connect(m_pUnitDb, &QRadioButton::clicked, this, [this] { SetUnit(0); });
    connect(m_pUnitAdc, &QRadioButton::clicked, this, [this] { SetUnit(1); });
    connect(m_pAuto, &QCheckBox::clicked, this, [this] {
        Toggle(*m_pModel, Selection(), EToggle::Auto);
        for (uint32_t c : Selection())
            WriteRow(c);
        SetModified();
        UpdateControls();
    });
    connect(m_pDetail, &QPushButton::clicked, this, [this] { EditAutoParams(); });
    grid->setColumnStretch(4, 1);

    // "Фильтры всем" only on systems of types 6 and 7.
    const uint16_t type = m_pModel->m_Env.nSystemType;
    m_pLoadAll->setVisible(type == 6 || type == 7);
    // This state is set at construction; UpdateControls does not touch this button.
    m_pLoadAll->setEnabled(m_pModel->m_Env.bDevicesEnabled && !m_pModel->m_Env.bRunning);
}

// Copies the hardware manager's banks into table entries, one per bank and in the same order.
// OnLoadAll relies on that order when it hands back marks by position. Without hardware the table
// is empty. Each call makes a new copy, so changes to it do not reach the manager.
std::vector<TAGFltTable> CChanSetupMod::FilterTable() const
{
    std::vector<TAGFltTable> table;
    if (CZelkorHard* hard = m_pSheet->Hard())
        for (const SFilterBank& b : hard->FilterBanks()) {
            // The braces zero the fields that are not filled below.
            TAGFltTable e{};
            e.bLoad = b.nFirstWord;
            e.nId = b.nBank;
            e.nHighPass = b.nLowCut;
            e.nLowPass = b.nHighCut;
            e.nKind = b.nKind;
            e.nRate = b.nAdcFreq;
            e.nType = b.nType;
            e.nGen = b.nSecondVariant;
            table.push_back(e);
        }
    return table;
}

// Refreshes the cells of one channel and, as a side effect, its stored dB threshold. Callers
// change the record first and then call this. A channel without a row is left alone, its dB value
// included.
void CChanSetupMod::WriteRow(uint32_t c)
{
    const int row = RowOfChannel(c);
    if (row < 0)
        return;
    QTreeWidgetItem* item = m_pList->topLevelItem(row);
    TAGChanRecord& r = m_pModel->m_Records[c];
    // The ADC value is the leading one and dB is derived from it, so the dB cell is right after a
    // change of gain or threshold. A dB value written to the record alone would be lost here.
    r.fThreshdB = m_pModel->AdcToDb(r.nThreshADC, c);
    item->setText(0, QStringLiteral("%1 %2")
                         .arg(r.bEnabled ? QStringLiteral("●") : QStringLiteral("×"))
                         .arg(r.bShown ? QStringLiteral("∿") : QString()));
    item->setText(1, ChanName(c));
    item->setText(2, QString::number(r.nHighPass));
    item->setText(3, QString::number(r.nLowPass));
    // Boards show one number. Other devices show the reduced gain with the total in brackets, so a
    // shown gain of 20 with a total of 68 reads 20(68).
    item->setText(4, IsBoardKind(r.nKind) ? QString::number(r.nGain)
                                          : QStringLiteral("%1(%2)").arg(ShownGain(r)).arg(r.nGain));
    if (r.bAutoThresh) {
        // The placeholder is replaced as plain text and the loaded string is never used as a
        // format, so a translation with other percent signs does no harm. A string without the
        // placeholder appears without the value.
        item->setText(5,
                      QString(zk::LoadString(IDS_AUTO_DB))
                          .replace(QStringLiteral("%.2f"), QString::asprintf("%.2f", double(r.fThreshdB))));
        item->setText(6, QString(zk::LoadString(IDS_AUTO_ADC))
                             .replace(QStringLiteral("%d"), QString::number(r.nThreshADC)));
    } else {
        item->setText(5, QString::asprintf("%.2f", double(r.fThreshdB)));
        item->setText(6, QString::number(r.nThreshADC));
    }
}

// Rebuilds the list from the records. A row must be added before WriteRow can find it. Clearing
// the list drops the row selection, so OnSetActive restores it afterwards.
void CChanSetupMod::Fill()
{
    m_bFilling = true;
    m_pList->clear();
    for (uint32_t c = 0; c < m_pModel->Channels(); ++c) {
        AddRow(c, QStringList(7, QString()));
        WriteRow(c);
    }
    m_bFilling = false;
    // The unit is kept in the sheet, so the radio buttons are set from it at each fill: 0 checks
    // dB, other values check ADC.
    if (m_pModel->m_nMode == 0 && m_pSheet->m_nThreshUnit == 1)
        m_pUnitAdc->setChecked(true);
    else
        (m_pSheet->m_nThreshUnit ? m_pUnitAdc : m_pUnitDb)->setChecked(true);
}

void CChanSetupMod::OnSetActive()
{
    // The offset page may have changed the gains: the dB cells follow.
    Fill();
    // The selection has to be back before UpdateControls, which reads it to fill the fields and
    // set the enabled states.
    RestoreSelection();
    UpdateControls();
}

// Refreshes one channel's row and brings its highlight into line with the model: a row the model
// does not count as selected is deselected. m_bFilling is raised around that change, as in Fill.
// The controls are rebuilt even when the channel has no row.
void CChanSetupMod::FormatAutoThreshold(uint32_t channel)
{
    WriteRow(channel);
    const int row = RowOfChannel(channel);
    if (row >= 0 && !m_pModel->IsSelected(channel)) {
        m_bFilling = true;
        m_pList->topLevelItem(row)->setSelected(false);
        m_bFilling = false;
    }
    UpdateControls();
}

// Rebuilds the controls below the list from the selected records. A value is shown where the
// selection agrees and left blank where it differs; with nothing selected the fields and lists
// stay empty.
void CChanSetupMod::UpdateControls()
{
    const std::vector<uint32_t> sel = Selection();
    const bool editable = m_pModel->Editable(sel.size());
    for (QLineEdit* e : {m_pDbField, m_pAdcField, m_pGainField, m_pRangeField})
        e->clear();
    const int on = Summary(*m_pModel, sel, EToggle::On);
    const int show = Summary(*m_pModel, sel, EToggle::Display);
    const int autoState = Summary(*m_pModel, sel, EToggle::Auto);
    ShowTriState(m_pOn, on);
    ShowTriState(m_pShow, show);
    ShowTriState(m_pAuto, autoState);
    std::vector<uint32_t> hp, lp;
    // The result is kept in a member because ChooseFilterEntry later indexes it with the number
    // stored in the list item.
    m_Choices = FilterChoices(*m_pModel, sel, FilterTable(), &hp, &lp);
    m_pHighPass->clear();
    m_pLowPass->clear();
    m_pTable->clear();
    if (!sel.empty()) {
        int gLo = 0, gHi = 0;
        uint32_t aLo = 0, aHi = 0;
        bool first = true;
        // An empty text stands for differing values. A formatted number is never empty, so once a
        // text is cleared no later channel can match it again.
        QString dbText, hpText, lpText;
        for (uint32_t c : sel) {
            const TAGChanRecord& r = m_pModel->m_Records[c];
            const int g = ShownGain(r);
            // Channels are compared by the two-decimal text, so 40.001 and 40.004 dB both read
            // 40.00 and count as equal.
            const QString db = QString::asprintf("%.2f", double(r.fThreshdB));
            if (first) {
                gLo = gHi = g;
                aLo = aHi = r.nThreshADC;
                dbText = db;
                hpText = QString::number(r.nHighPass);
                lpText = QString::number(r.nLowPass);
                first = false;
                continue;
            }
            gLo = std::min(gLo, g);
            gHi = std::max(gHi, g);
            aLo = std::min(aLo, r.nThreshADC);
            aHi = std::max(aHi, r.nThreshADC);
            if (db != dbText)
                dbText.clear();
            if (QString::number(r.nHighPass) != hpText)
                hpText.clear();
            if (QString::number(r.nLowPass) != lpText)
                lpText.clear();
        }
        const uint32_t c0 = sel.front();
        if (gLo == gHi) {
            m_pGainField->setText(QString::number(gLo));
            // The range field shows the dB values of ADC 1 and of the highest ADC threshold,
            // worked out for the first selected channel. A record maximum of 0 falls back to the
            // maximum of the first m_Info entry. With differing gains the range stays blank.
            const uint32_t maxAdc = m_pModel->m_Records[c0].nMaxThreshADC ? m_pModel->m_Records[c0].nMaxThreshADC
                                                                        : m_pModel->m_Info[0].nMaxThresh;
            m_pRangeField->setText(QString::asprintf("%3.1f %3.1f", double(m_pModel->AdcToDb(1, c0)),
                                                     double(m_pModel->AdcToDb(maxAdc, c0))));
        }
        if (aLo == aHi)
            m_pAdcField->setText(autoState == 1 ? QString(zk::LoadString(IDS_AUTO_ADC_SHORT))
                                                      .replace(QStringLiteral("%d"), QString::number(aLo))
                                                : QString::number(aLo));
        if (!dbText.isEmpty()) {
            m_pDbField->setText(dbText);
        } else {
            // When the two-decimal texts differ, a common whole dB value is still shown: 39.60 and
            // 40.40 both round to 40, while 39.40 and 39.60 give 39 and 40 and leave the field
            // blank.
            int common = RoundHalfUp(m_pModel->m_Records[c0].fThreshdB);
            bool same = true;
            for (uint32_t c : sel)
                same = same && RoundHalfUp(m_pModel->m_Records[c].fThreshdB) == common;
            if (same)
                m_pDbField->setText(QString::number(common));
        }
        // After a step in dB the requested value follows in brackets, because the value shown is
        // recomputed from a whole ADC number and can differ from it, as in 40.12 (40).
        if (m_bShowRequested && m_pSheet->m_nThreshUnit == 0)
            m_pDbField->setText(m_pDbField->text() + QStringLiteral(" (%1)").arg(m_nRequestedDb));
        for (uint32_t v : hp)
            m_pHighPass->addItem(QString::asprintf("% 4d", int(v)));
        for (uint32_t v : lp)
            m_pLowPass->addItem(QString::asprintf("% 4d", int(v)));
        // The search needs exactly the format used for adding the items: 100 and 1000 are both
        // stored with a leading blank. A cut-off that is not offered gives -1, and the list then
        // shows no choice.
        m_pHighPass->setCurrentIndex(hpText.isEmpty() ? -1 : m_pHighPass->findText(QString::asprintf("% 4d", hpText.toInt())));
        m_pLowPass->setCurrentIndex(lpText.isEmpty() ? -1 : m_pLowPass->findText(QString::asprintf("% 4d", lpText.toInt())));
        // Boards of kinds 3, 4, 5 and 8 and above choose from the hardware manager's table, the
        // others from the page's own list; the item data indexes the list it came from.
        uint32_t kind = m_pModel->m_Records[c0].nKind;
        // Differing kinds or rates are reduced to 0. Kind 0 leads to the page's own list. With
        // rate 0 no hardware entry can match the common rate while acquisition runs, since entries
        // without a rate are not offered.
        uint32_t rate = m_pModel->m_Records[c0].nBaseRate;
        for (uint32_t c : sel) {
            if (m_pModel->m_Records[c].nKind != kind)
                kind = 0;
            if (uint32_t(m_pModel->m_Records[c].nBaseRate) != rate)
                rate = 0;
        }
        // The flag tells ChooseFilterEntry which list the stored indices belong to, so it must
        // change together with the items.
        m_bHardTable = UsesHardwareTable(kind);
        m_TableChoices.clear();
        if (m_bHardTable) {
            m_HardTable = FilterTable();
            // Each entry is paired with its index in the full table. If entries 0, 2 and 5 are
            // offered, the third row carries 5.
            for (size_t i : HardwareTableChoices(m_HardTable, kind, m_pModel->m_Env.bRunning != 0, rate))
                m_TableChoices.emplace_back(m_HardTable[i], int(i));
        } else {
            for (size_t i = 0; i < m_Choices.size(); ++i)
                m_TableChoices.emplace_back(m_Choices[i], int(i));
        }
        for (const auto& [e, index] : m_TableChoices) {
            // Angle brackets around the rate mark external filters; the others have square
            // brackets.
            const char* fmt = e.nType == FLT_EXTERNAL ? " %5d    <%4d>   %5d" : " %5d    [%4d]   %5d";
            m_pTable->addItem(QString::asprintf(fmt, int(e.nHighPass), int(e.nRate), int(e.nLowPass)), index);
            const TAGChanRecord& r = m_pModel->m_Records[c0];
            // High-pass, low-pass and the rate of the first oscillograph must all match the first
            // selected channel. If several entries match, the last one is shown.
            if (e.nHighPass == r.nHighPass && e.nLowPass == r.nLowPass && e.nRate == r.Osc[0].nRate)
                m_pTable->setCurrentIndex(m_pTable->count() - 1);
        }
    }
    // The flag is used up here, so the bracketed request disappears at the next update that does
    // not follow a dB step.
    m_bShowRequested = false;
    // The table and the two cut-off lists exclude each other: as soon as the table has an entry it
    // takes their place.
    const bool table = m_pTable->count() > 0;
    m_pTable->setVisible(table);
    m_pHighPass->setVisible(!table);
    m_pLowPass->setVisible(!table);
    m_pColour->setEnabled(!sel.empty());
    m_pShow->setEnabled(!sel.empty());
    m_pDetail->setEnabled(!sel.empty());
    m_pOn->setEnabled(editable);
    m_pHighPass->setEnabled(editable && !table);
    m_pLowPass->setEnabled(editable && !table);
    m_pTable->setEnabled(editable && table);
    m_pAuto->setEnabled(editable);
    m_pGainSpin->setEnabled(editable && m_pModel->m_Env.nSystemType < 3);
    // Manual steps need every selected channel to be without automatic threshold; a mixed summary
    // blocks them as well.
    const bool thresh = editable && autoState == 0;
    m_pThreshSpin->setEnabled(thresh);
    m_pUnitDb->setEnabled(thresh);
    m_pUnitAdc->setEnabled(thresh);
}

// Changes how later steps count, not the records, so the sheet is not marked modified.
void CChanSetupMod::SetUnit(int unit)
{
    m_pSheet->m_nThreshUnit = unit ? 1 : 0;
    (unit ? m_pUnitAdc : m_pUnitDb)->setChecked(true);
}

// Repeats the conditions under which UpdateControls enables the spin, so a step arriving in
// another state changes nothing.
void CChanSetupMod::StepThreshold(bool up)
{
    const std::vector<uint32_t> sel = Selection();
    if (!m_pModel->Editable(sel.size()) || Summary(*m_pModel, sel, EToggle::Auto) != 0)
        return;
    m_nRequestedDb = ThresholdStep(*m_pModel, sel, up, m_pSheet->m_nThreshUnit);
    // Set before UpdateControls, which shows the requested value and clears the flag. In ADC units
    // the request is not shown.
    m_bShowRequested = m_pSheet->m_nThreshUnit == 0;
    for (uint32_t c : sel)
        WriteRow(c);
    SetModified();
    UpdateControls();
}

// Steps the gain of the whole selection within the limits of the first m_Info entry, whichever
// channels are selected. WriteRow then recomputes the dB thresholds for the new gain.
void CChanSetupMod::StepGain(bool up)
{
    const std::vector<uint32_t> sel = Selection();
    if (!m_pModel->Editable(sel.size()) || sel.empty())
        return;
    const TAGChanCaps& info = m_pModel->m_Info[0];
    const int lo = m_pModel->Channels() ? info.nMinGain : 20;
    const int hi = m_pModel->Channels() ? info.nMaxGain : 60;
    GainStep(*m_pModel, sel, up, lo, hi, m_pSheet->m_nThreshUnit);
    for (uint32_t c : sel)
        WriteRow(c);
    SetModified();
    UpdateControls();
}

// A value of 0 changes nothing and does not mark the sheet modified. The rule may also move the
// low-pass value, so the complete rows are rewritten.
void CChanSetupMod::ChooseHighPass(uint32_t value)
{
    const std::vector<uint32_t> sel = Selection();
    if (!m_pModel->Editable(sel.size()) || value == 0)
        return;
    SetHighPass(*m_pModel, sel, value);
    for (uint32_t c : sel)
        WriteRow(c);
    SetModified();
    UpdateControls();
}

void CChanSetupMod::ChooseLowPass(uint32_t value)
{
    const std::vector<uint32_t> sel = Selection();
    if (!m_pModel->Editable(sel.size()) || value == 0)
        return;
    SetLowPass(*m_pModel, sel, value);
    for (uint32_t c : sel)
        WriteRow(c);
    SetModified();
    UpdateControls();
}

// The index refers to the list that filled the combo box at the last UpdateControls, chosen by the
// same flag. An index outside that list is ignored.
void CChanSetupMod::ChooseFilterEntry(int index)
{
    const std::vector<uint32_t> sel = Selection();
    const std::vector<TAGFltTable>& list = m_bHardTable ? m_HardTable : m_Choices;
    if (!m_pModel->Editable(sel.size()) || index < 0 || size_t(index) >= list.size())
        return;
    // The entry is copied because the list belongs to members that UpdateControls replaces at the
    // end.
    const TAGFltTable entry = list[size_t(index)];
    // A refused entry has changed no record, so neither the rows nor the modified state need an
    // update.
    if (!ApplyFilterEntry(*m_pModel, sel, entry))
        return;
    // The partners of paired channels may have changed as well.
    for (uint32_t c = 0; c < m_pModel->Channels(); ++c)
        WriteRow(c);
    SetModified();
    UpdateControls();
}

void CChanSetupMod::OnColour()
{
    const std::vector<uint32_t> sel = Selection();
    if (sel.empty())
        return;
    // The dialog opens with the common colour of the selection, or with black (0) when the colours
    // differ.
    uint32_t common = m_pModel->m_Records[sel.front()].crColor;
    for (uint32_t c : sel)
        if (m_pModel->m_Records[c].crColor != common)
            common = 0;
    const QColor chosen = QColorDialog::getColor(QColor(int(common & 0xFF), int((common >> 8) & 0xFF),
                                                        int((common >> 16) & 0xFF)),
                                                 this);
    // Cancelling the dialog returns an invalid colour, and the records stay as they are.
    if (!chosen.isValid())
        return;
    // Red is in the lowest byte, then green, then blue: red 255, green 128 and blue 0 give
    // 0x0080FF. The dialog's start colour is unpacked in the same order.
    const uint32_t ref = uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 | uint32_t(chosen.blue()) << 16;
    for (uint32_t c : sel)
        if (m_pModel->m_Records[c].crColor != ref) {
            m_pModel->m_Records[c].crColor = ref;
            // The mark is set just for channels whose colour really differs, so the others do not
            // count as changed.
            m_pModel->m_Records[c].bSetupChanged = 1;
        }
    SetModified();
    // WriteRow shows no colour, so the strip is repainted and the rows are left alone.
    m_pStrip->update();
}

// Edits the one parameter set of the working copy, which does not depend on the selection. The
// dialog works on its own values, and they are copied back on OK, so Cancel leaves the model
// unchanged.
void CChanSetupMod::EditAutoParams()
{
    TAGAutoThreshCfg& a = m_pModel->m_AutoThresh;
    CAutoSetupDlg dlg(this);
    dlg.m_nMargin = a.nParams[0];
    dlg.m_nNoNoise = a.nParams[1];
    dlg.m_strCount = QString::number(a.nParams[2]);
    dlg.m_nHysteresis = a.nParams[3];
    dlg.m_nLowest = a.nParams[4];
    dlg.m_bEditable = m_pModel->IsLive() || m_pModel->m_nMode != 0;
    dlg.Load();
    if (platform::RunModal(dlg) != IDOK)
        return;
    a.nParams[0] = dlg.m_nMargin;
    a.nParams[1] = dlg.m_nNoNoise;
    // The count is edited as text; a text that is no whole number is stored as 0.
    a.nParams[2] = dlg.m_strCount.toInt();
    a.nParams[3] = dlg.m_nHysteresis;
    a.nParams[4] = dlg.m_nLowest;
    SetModified();
}

// Lets the operator mark filter banks and starts loading them. The dialog works on a local copy of
// the bank table, which it receives by pointer and which therefore has to outlive it.
void CChanSetupMod::OnLoadAll()
{
    CZelkorHard* hard = m_pSheet->Hard();
    if (!hard)
        return;
    std::vector<TAGFltTable> table = FilterTable();
    // Finds the smallest high-pass count among the available channels, limited by the slot count:
    // 8 slots with counts of 4 and 6 give 4. If no channel is available, the slot count remains.
    uint32_t taken = m_pModel->m_Env.nSlotCount;
    for (uint32_t c = 0; c < m_pModel->Channels(); ++c)
        if (!m_pModel->Unavailable(c))
            taken = std::min(taken, m_pModel->m_Info[c].nHighPassCount);
    CLoadAllDlg dlg(&table, m_pModel->m_Env.nSlotCount, taken, this);
    const bool ok = platform::RunModal(dlg) == IDOK;
    // The marks the operator set stay in the manager's table whatever the dialog's answer; only
    // OK loads the marked banks.
    std::vector<uint32_t> marks;
    // Marks are collected for every entry, set or not, because their position is what ties them to
    // a bank.
    for (const TAGFltTable& e : table)
        marks.push_back(e.bLoad);
    hard->SetFilterLoadMarks(marks);
    if (!ok)
        return;
    // Every marked bank marks the later entries with the same filters too.
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].bLoad)
            for (size_t j = i + 1; j < table.size(); ++j)
                if (table[j].nHighPass == table[i].nHighPass && table[j].nLowPass == table[i].nLowPass &&
                    table[j].nRate == table[i].nRate)
                    table[j].bLoad = 1;
    // The marks have by now spread to later entries with equal filters and rate: if the first and
    // third of three banks are equal, 1,0,0 becomes 1,0,1. They do not spread backwards, so 0,0,1
    // stays as it is.
    m_LoadMarks.clear();
    for (const TAGFltTable& e : table)
        m_LoadMarks.push_back(e.bLoad);
    // The marks go into the manager's table, and a worker loads the marked banks.
    hard->SetFilterLoadMarks(m_LoadMarks);
    // Started last, after the widened marks have replaced the operator's own marks in the manager.
    hard->StartLoadCheckedFilters();
}
