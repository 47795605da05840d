/*
 * Builds the parametric-input page and keeps its list rows, edit controls and the shared channel
 * model in step for one input at a time. The chosen input lives in the sheet, so the page reads it
 * through Input() and Fill() rebuilds the rows for it. The check box and the rate boxes write to
 * the model at once, while typed K1 and K2 texts wait in m_strK until Flush() turns them into
 * numbers. Because the texts carry no input or channel of their own, Flush() and then
 * ForgetTexts() must run before the input changes.
 */
#include "ParSetupMod.h"

#include "ChanPageRules.h"
#include "GenChanSetupMod.h"

#include "common/ModuleStrings.h"
#include "kernel/KernelIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

using namespace kernelids;

using namespace zk::setup;

CParSetupMod::CParSetupMod(CGenChanSetupMod* sheet, CChanSheetModel* model) : CChanPageBase(sheet, model)
{
    QStringList titles;
    for (Id id : {IDS_PAR_COL_ON, IDS_PAR_COL_CHANNEL, IDS_PAR_COL_GAIN, IDS_PAR_COL_FREQUENCY,
                  IDS_PAR_COL_K1, IDS_PAR_COL_K2})
        titles << zk::LoadString(id);
    QVBoxLayout* below = BuildFrame(titles, {40, 64, 85, 85, 110, 110}, IDS_PAR_SELECT_ALL);
    auto* grid = new QGridLayout;
    below->addLayout(grid);
    m_pInput = new QComboBox(this);
    m_pOn = new QCheckBox(zk::LoadString(IDS_PAR_ON), this);
    m_pGain = new QComboBox(this);
    m_pMant = new QComboBox(this);
    m_pExp = new QComboBox(this);
    m_pK[0] = new QLineEdit(this);
    m_pK[1] = new QLineEdit(this);
    m_pName = new QLineEdit(this);
    m_pName->setMaxLength(256);
    grid->addWidget(new QLabel(zk::LoadString(IDS_PAR_PARAMETER), this), 0, 0);
    grid->addWidget(m_pInput, 0, 1);
    grid->addWidget(new QLabel(zk::LoadString(IDS_PAR_NAME), this), 0, 2);
    grid->addWidget(m_pName, 0, 3, 1, 3);
    grid->addWidget(m_pOn, 1, 0);
    grid->addWidget(new QLabel(zk::LoadString(IDS_PAR_GAIN), this), 1, 1);
    grid->addWidget(m_pGain, 1, 2);
    grid->addWidget(new QLabel(zk::LoadString(IDS_PAR_FREQUENCY), this), 2, 0);
    grid->addWidget(m_pMant, 2, 1);
    grid->addWidget(new QLabel(zk::LoadString(IDS_PAR_EXP), this), 2, 2);
    grid->addWidget(m_pExp, 2, 3);
    grid->addWidget(new QLabel(zk::LoadString(IDS_PAR_K1), this), 1, 4);
    grid->addWidget(m_pK[0], 1, 5);
    grid->addWidget(new QLabel(zk::LoadString(IDS_PAR_K2), this), 2, 4);
    grid->addWidget(m_pK[1], 2, 5);
    grid->setColumnStretch(6, 1);

    // System type 6 offers only the temperature input, types 0 and 1 offer all four, and the other
    // types offer the first two. The item data holds the input index used for Par[], which differs
    // from the box position for type 6: position 0 there is input 3.
    const uint16_t type = m_pModel->m_Env.nSystemType;
    if (type == 6) {
        m_pInput->addItem(zk::LoadString(IDS_MODULE_TEMPERATURE), 3);
        m_pSheet->m_nCurrentInput = 3;
    } else {
        m_pInput->addItem(zk::LoadString(IDS_PAR_INPUT_1), 0);
        m_pInput->addItem(zk::LoadString(IDS_PAR_INPUT_2), 1);
        if (type < 2) {
            m_pInput->addItem(zk::LoadString(IDS_PAR_INPUT_3), 2);
            m_pInput->addItem(zk::LoadString(IDS_MODULE_TEMPERATURE), 3);
        }
        // The input remembered by the sheet may not be offered for this system type, for example 3
        // with type 2, so the page falls back to input 0 before the box is positioned.
        if (m_pInput->findData(m_pSheet->m_nCurrentInput) < 0)
            m_pSheet->m_nCurrentInput = 0;
    }
    m_pInput->setCurrentIndex(m_pInput->findData(m_pSheet->m_nCurrentInput));
    m_pName->setText(m_pModel->m_Names.value(Input()));
    m_pGain->setEnabled(false);
    if (!m_pModel->m_Env.bFileLoaded && !m_pModel->m_Env.bOscLoaded) {
        m_pGain->addItem(QStringLiteral("1.0"));
    } else {
        // One entry is added per input of each record, duplicates included. The text must have the
        // same format as in UpdateControls(), which finds the gain by its text; findText() takes
        // the first match, so duplicates do no harm.
        for (const TAGChanRecord& r : m_pModel->m_Records)
            for (const TAGParInput& p : r.Par)
                m_pGain->addItem(QString::asprintf("%.01f", double(p.fGain)));
    }

    connect(m_pInput, &QComboBox::activated, this, [this](int i) { ChooseInput(m_pInput->itemData(i).toInt()); });
    connect(m_pName, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_pModel->m_Names[Input()] = t;
        SetModified();
    });
    // The click is answered from the model and not from the state of the box. If the selected
    // channels are all on they are switched off; if they are all off or mixed (s becomes 2) they
    // are all switched on.
    connect(m_pOn, &QCheckBox::clicked, this, [this] {
        const std::vector<uint32_t> sel = Selection();
        int s = -1;
        for (uint32_t c : sel) {
            const int v = m_pModel->m_Records[c].Par[Input()].bEnabled ? 1 : 0;
            s = s < 0 ? v : (s == v ? s : 2);
        }
        const int v = s == 1 ? 0 : 1;
        for (uint32_t c : sel) {
            m_pModel->m_Records[c].Par[Input()].bEnabled = v;
            WriteRow(c);
        }
        SetModified();
        UpdateControls();
    });
    connect(m_pMant, &QComboBox::activated, this, [this](int i) {
        // toUInt() gives 0 for a text that is no number. The upper limit keeps the value within
        // the int16_t that stores it.
        const uint32_t v = m_pMant->itemText(i).toUInt();
        if (v == 0 || v > 32767)
            return;
        for (uint32_t c : Selection()) {
            // The rate belongs to the channel, so all its inputs get the same value and not just
            // the one shown.
            for (TAGParInput& p : m_pModel->m_Records[c].Par)
                p.nRateMant = int16_t(v);
            WriteRow(c);
        }
        SetModified();
    });
    connect(m_pExp, &QComboBox::activated, this, [this](int i) {
        const int v = m_pExp->itemText(i).toInt();
        for (uint32_t c : Selection()) {
            for (TAGParInput& p : m_pModel->m_Records[c].Par)
                p.nRatePow = int16_t(v);
            WriteRow(c);
        }
        SetModified();
    });
    // textEdited fires for the user's typing only. The setText() calls in UpdateControls() and
    // OnTyped() therefore do not come back here and are not taken for new input.
    for (int w = 0; w < 2; ++w)
        connect(m_pK[w], &QLineEdit::textEdited, this, [this, w](const QString& t) { OnTyped(w, t); });
}

// The clamp keeps the shared index usable for Par[], whatever the sheet holds.
int CParSetupMod::Input() const
{
    return std::clamp(m_pSheet->m_nCurrentInput, 0, 3);
}

int CParSetupMod::ChannelOfRow(int row) const
{
    return row >= 0 && size_t(row) < m_Rows.size() ? int(m_Rows[size_t(row)]) : -1;
}

// Rewrites the list row of a channel from the model; a channel that is not listed for the current
// input is skipped. The rate is shown as mantissa times a power of ten, so mantissa 5 with power 3
// reads 5000. Channels of other kinds than 0, 1 and 6 are labelled by their row, the first being
// P01, so their label depends on which channels are listed.
void CParSetupMod::WriteRow(uint32_t c)
{
    const int row = RowOfChannel(c);
    if (row < 0)
        return;
    const TAGChanRecord& r = m_pModel->m_Records[c];
    const TAGParInput& p = r.Par[Input()];
    QTreeWidgetItem* item = m_pList->topLevelItem(row);
    item->setText(0, p.bEnabled ? QStringLiteral("☑") : QStringLiteral("☐"));
    item->setText(1, r.nKind < 2 || r.nKind == 6 ? ChanName(c) : QString::asprintf("P%02d", row + 1));
    item->setText(2, QString::asprintf("%.01f", double(p.fGain)));
    item->setText(3, QString::asprintf("%g", double(p.nRateMant) * std::pow(10.0, p.nRatePow)));
    item->setText(4, QString::asprintf("%g", p.dK1));
    item->setText(5, QString::asprintf("%g", p.dK2));
}

// Lists the channels that IsParListed() accepts for the current input. m_Rows grows together with
// the list, so its index is the row number ChannelOfRow() is asked for. The row is added empty
// first because WriteRow() fills an existing item.
void CParSetupMod::Fill()
{
    m_bFilling = true;
    m_pList->clear();
    m_Rows.clear();
    for (uint32_t c = 0; c < m_pModel->Channels(); ++c)
        if (IsParListed(m_pModel->m_Records[c], Input())) {
            m_Rows.push_back(c);
            AddRow(c, QStringList(6, QString()));
            WriteRow(c);
        }
    m_bFilling = false;
}

// The order matters. Flush() writes the typed texts through Input(), so it has to run while the
// old input is still current, and forgetting the texts keeps a later Flush() from writing them to
// the new input. The selection is stored before Fill() clears the list and restored once the new
// rows exist; UpdateControls() comes last because it reads that selection.
void CParSetupMod::ChooseInput(int input)
{
    if (!Flush())
        return;
    ForgetTexts();
    StoreSelection();
    m_pSheet->m_nCurrentInput = std::clamp(input, 0, 3);
    Fill();
    m_pName->setText(m_pModel->m_Names.value(Input()));
    RestoreSelection();
    UpdateControls();
}

// Shows the common values of the selected, listed channels and blanks those that differ. The rate
// lists offer only what every one of these channels can do.
void CParSetupMod::UpdateControls()
{
    const std::vector<uint32_t> all = Selection();
    std::vector<uint32_t> sel;
    for (uint32_t c : all)
        if (RowOfChannel(c) >= 0)
            sel.push_back(c);
    const int k = Input();
    int on = -1;
    QString texts[4]; // gain, rate, K1, K2
    int exp = 0;
    bool expSame = true;
    // The limits start wide open and are narrowed channel by channel to the overlap: mantissa
    // ranges 1 to 10 and 2 to 20 leave 2 to 10.
    uint32_t mLo = 0, mHi = ~0u;
    int eLo = -1000, eHi = 1000;
    bool selectable = true;
    for (size_t i = 0; i < sel.size(); ++i) {
        const TAGChanRecord& r = m_pModel->m_Records[sel[i]];
        const TAGParInput& p = r.Par[k];
        const QString t[4] = {QString::asprintf("%.01f", double(p.fGain)),
                              QString::asprintf("%g", double(p.nRateMant) * std::pow(10.0, p.nRatePow)),
                              QString::asprintf("%g", p.dK1), QString::asprintf("%g", p.dK2)};
        const int v = p.bEnabled ? 1 : 0;
        if (i == 0) {
            for (int j = 0; j < 4; ++j)
                texts[j] = t[j];
            exp = p.nRatePow;
            on = v;
        } else {
            for (int j = 0; j < 4; ++j)
                if (texts[j] != t[j])
                    texts[j].clear();
            if (p.nRatePow != exp)
                expSame = false;
            if (on != v)
                on = 2;
        }
        const uint32_t* caps = m_pModel->m_Info[sel[i]].nParCaps;
        mLo = std::max(mLo, caps[0]);
        mHi = std::min(mHi, caps[1]);
        // The capability words are unsigned; the cast brings back negative exponents before they
        // are compared.
        eLo = std::max(eLo, int32_t(caps[2]));
        eHi = std::min(eHi, int32_t(caps[3]));
        if (caps[2] == 0 && caps[3] == 0)
            selectable = false;
    }
    // Equal rates can be stored differently: 10 with power 2 and 1 with power 3 both read 1000. No
    // single mantissa and exponent describe both, so the rate counts as mixed.
    if (!expSame)
        texts[1].clear();
    if (!m_pModel->m_Env.bFileLoaded && !m_pModel->m_Env.bOscLoaded) {
        m_pMant->clear();
        m_pExp->clear();
        if (!sel.empty()) {
            for (uint32_t v : MantissaList(mLo, mHi))
                m_pMant->addItem(QString::number(v));
            // The second condition stops the list at 64 entries, however wide the reported
            // exponent range is.
            for (int e = eLo; e <= eHi && e - eLo < 64; ++e)
                m_pExp->addItem(QString::number(e));
        }
    }
    const bool editing = !sel.empty() && (m_pModel->IsLive() || m_pModel->m_nMode != 0);
    m_pMant->setEnabled(editing && selectable);
    m_pExp->setEnabled(editing && selectable);
    const bool values = editing || m_pModel->m_Env.bFileLoaded;
    m_pOn->setEnabled(values);
    m_pK[0]->setEnabled(values);
    m_pK[1]->setEnabled(values);
    // With nothing selected on is still -1, which is shown as off.
    ShowTriState(m_pOn, std::max(on, 0));
    m_pGain->setCurrentIndex(texts[0].isEmpty() ? -1 : m_pGain->findText(texts[0]));
    m_pExp->setCurrentIndex(texts[1].isEmpty() ? -1 : m_pExp->findText(QString::number(exp)));
    if (!texts[1].isEmpty()) {
        // The mantissa is worked back from the shown rate: 5000 with exponent 3 gives 5. Adding
        // 0.5 before floor() rounds to the nearest whole number, so a small error of the division
        // does not pick the wrong entry.
        const double mant = texts[1].toDouble() / std::pow(10.0, exp);
        m_pMant->setCurrentIndex(m_pMant->findText(QString::number(uint32_t(std::floor(mant + 0.5)))));
    } else {
        m_pMant->setCurrentIndex(-1);
    }
    m_pK[0]->setText(texts[2]);
    m_pK[1]->setText(texts[3]);
}

// Takes one edit of K1 or K2: the filter compares it with the last kept text, and the result is
// previewed in the rows of the selected channels. The records stay as they are until Flush().
void CParSetupMod::OnTyped(int which, const QString& text)
{
    int refused = 0;
    const QString kept = FilterKText(m_strK[which], text, &refused);
    for (int i = 0; i < refused; ++i)
        QApplication::beep();
    if (refused) {
        // setText() puts the caret at the end, so its place is worked out first and moved back by
        // the refused characters: caret 4 with one refused goes to 3.
        const int caret = std::max(0, m_pK[which]->cursorPosition() - refused);
        m_pK[which]->setText(kept);
        m_pK[which]->setCursorPosition(std::min<int>(caret, int(kept.size())));
    }
    for (uint32_t c : Selection()) {
        const int row = RowOfChannel(c);
        if (row < 0)
            continue;
        const TAGParInput& p = m_pModel->m_Records[c].Par[Input()];
        // Columns 4 and 5 hold K1 and K2. An emptied field shows the stored value again, since
        // Flush() leaves the coefficient alone for an empty text.
        m_pList->topLevelItem(row)->setText(4 + which, kept.isEmpty() ? QString::asprintf("%g", which ? p.dK2 : p.dK1) : kept);
    }
    m_strK[which] = kept;
    SetModified();
}

// Writes the remembered texts to the selected, available and listed channels for the current
// input. The texts are not cleared here; that is left to ForgetTexts(). It returns true in every
// case, so a change of input is not held up by this page.
bool CParSetupMod::Flush()
{
    for (int w = 0; w < 2; ++w) {
        if (m_strK[w].isEmpty())
            continue;
        const double v = LeadingNumber(m_strK[w]);
        for (uint32_t c = 0; c < m_pModel->Channels(); ++c)
            if (m_pModel->m_DlgMod[c].bSelected && !m_pModel->Unavailable(c) && RowOfChannel(c) >= 0) {
                (w ? m_pModel->m_Records[c].Par[Input()].dK2 : m_pModel->m_Records[c].Par[Input()].dK1) = v;
                WriteRow(c);
            }
    }
    return true;
}

void CParSetupMod::ForgetTexts()
{
    m_strK[0].clear();
    m_strK[1].clear();
}
