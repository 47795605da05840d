/*
 * Edits preamplifier gain, zero offset and gain mode for the selected channels and shows them in a
 * list. Typing is filtered, and a valid value goes straight into the model's records, after which
 * the affected rows are rewritten. The text last focused or typed is also remembered per field.
 * Flush checks and stores those remembered texts again, so a value refused while typing is
 * reported there. ForgetTexts empties them, after which Flush has nothing to store.
 */
#include "GainDefDlg.h"

#include "ChanPageRules.h"
#include "GenChanSetupMod.h"

#include "common/ModuleStrings.h"
#include "kernel/KernelIds.h"
#include "kernel/hardware/ZelkorHard.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace kernelids;

using namespace zk::setup;

namespace
{

// Calls a function when the watched widget gains focus. It returns false so that the widget still
// handles the event itself. The parent given to it owns it, here the edit field it watches.
class CFocusWatch : public QObject
{
public:
    CFocusWatch(QObject* parent, std::function<void()> fn) : QObject(parent), m_fn(std::move(fn)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn)
            m_fn();
        return false;
    }

private:
    std::function<void()> m_fn;
};

QString ModeText(uint16_t intermediate)
{
    // Just these two intermediate gains have a mode name; any other value shows as a dash.
    if (intermediate == 8)
        return zk::LoadString(IDS_GAIN_MODE_40);
    if (intermediate == 28)
        return zk::LoadString(IDS_GAIN_MODE_60);
    return QStringLiteral("-");
}

} // namespace

CGainDefDlg::CGainDefDlg(CGenChanSetupMod* sheet, CChanSheetModel* model) : CChanPageBase(sheet, model)
{
    QVBoxLayout* below =
        BuildFrame({zk::LoadString(IDS_GAIN_COL_CHANNEL), zk::LoadString(IDS_GAIN_COL_PREAMP),
                    zk::LoadString(IDS_GAIN_COL_INDUSTRIAL), zk::LoadString(IDS_GAIN_MODE),
                    zk::LoadString(IDS_GAIN_COL_OFFSET)},
                   {110, 110, 100, 100, 120}, IDS_GAIN_SELECT_ALL);
    auto* grid = new QGridLayout;
    below->addLayout(grid);
    m_pPreamp = new QLineEdit(this);
    m_pOffset = new QLineEdit(this);
    m_pMode = new QComboBox(this);
    m_pPreamp->setFixedWidth(90);
    m_pOffset->setFixedWidth(90);
    // The item data is the intermediate gain that ChooseMode stores, and must agree with the
    // values ModeText recognises.
    m_pMode->addItem(zk::LoadString(IDS_GAIN_MODE_40), 8);
    m_pMode->addItem(zk::LoadString(IDS_GAIN_MODE_60), 28);
    grid->addWidget(new QLabel(zk::LoadString(IDS_GAIN_PREAMP), this), 0, 0);
    grid->addWidget(m_pPreamp, 1, 0);
    grid->addWidget(new QLabel(zk::LoadString(IDS_GAIN_MODE), this), 0, 1);
    grid->addWidget(m_pMode, 1, 1);
    grid->addWidget(new QLabel(zk::LoadString(IDS_GAIN_OFFSET), this), 0, 2);
    grid->addWidget(m_pOffset, 1, 2);
    grid->setColumnStretch(3, 1);
    // textEdited fires for the operator's typing but not for setText, so filling the fields from
    // the selection does not write back to the records.
    connect(m_pPreamp, &QLineEdit::textEdited, this, [this](const QString& t) { OnTyped(false, t); });
    connect(m_pOffset, &QLineEdit::textEdited, this, [this](const QString& t) { OnTyped(true, t); });
    m_pPreamp->installEventFilter(new CFocusWatch(m_pPreamp, [this] { OnFocus(false); }));
    m_pOffset->installEventFilter(new CFocusWatch(m_pOffset, [this] { OnFocus(true); }));
    connect(m_pMode, &QComboBox::activated, this, [this](int i) { ChooseMode(i); });
}

void CGainDefDlg::WriteRow(uint32_t c)
{
    const int row = RowOfChannel(c);
    if (row < 0)
        return;
    const TAGChanRecord& r = m_pModel->m_Records[c];
    QTreeWidgetItem* item = m_pList->topLevelItem(row);
    item->setText(0, QLatin1Char(' ') + ChanName(c));
    item->setText(1, QString::number(PreampGain(r)));
    item->setText(2, QString::number(IntermediateGain(r)));
    item->setText(3, ModeText(IntermediateGain(r)));
    item->setText(4, QString::number(r.nZeroOffset));
}

void CGainDefDlg::Fill()
{
    m_bFilling = true;
    m_pList->clear();
    for (uint32_t c = 0; c < m_pModel->Channels(); ++c) {
        AddRow(c, QStringList(5, QString()));
        WriteRow(c);
    }
    m_bFilling = false;
}

void CGainDefDlg::UpdateControls()
{
    const std::vector<uint32_t> sel = Selection();
    const bool editable = Editable();
    m_pPreamp->setEnabled(editable);
    m_pOffset->setEnabled(editable);
    QString preamp, offset, mode;
    // The mode can be changed while acquisition is stopped and hardware is present; the loop below
    // also requires each selected channel to report a gain mode.
    bool gainMode = editable && !m_pModel->m_Env.bRunning && m_pSheet->Hard();
    for (size_t i = 0; i < sel.size(); ++i) {
        const TAGChanRecord& r = m_pModel->m_Records[sel[i]];
        const QString p = QString::number(PreampGain(r));
        const QString o = QString::number(r.nZeroOffset);
        const QString m = ModeText(IntermediateGain(r));
        if (i == 0) {
            preamp = p;
            offset = o;
            mode = m;
        } else {
            // A field is blank when the selection disagrees: gains 20, 20 and 34 clear it at the
            // third channel. Later values differ from the empty text, so it stays blank.
            if (p != preamp)
                preamp.clear();
            if (o != offset)
                offset.clear();
            if (m != mode)
                mode.clear();
        }
        if (gainMode && !m_pSheet->Hard()->GetDeviceGainMode(sel[i]))
            gainMode = false;
    }
    m_pPreamp->setText(preamp);
    m_pOffset->setText(offset);
    // A blank or dash selects no entry, so a mixed or unnamed mode is not shown as one of the two
    // choices.
    m_pMode->setCurrentIndex(mode.isEmpty() || mode == QStringLiteral("-") ? -1 : m_pMode->findText(mode));
    m_pMode->setEnabled(gainMode);
}

// Remembers the text as it stands on entering the field. For a mixed selection that is empty, so
// ApplyText leaves the differing values alone.
void CGainDefDlg::OnFocus(bool offset)
{
    (offset ? m_strOffset : m_strPreamp) = (offset ? m_pOffset : m_pPreamp)->text();
}

// Handles an edit in either field. Characters that the filter rejects are taken out with one beep
// each, then a valid value is stored for the whole selection.
void CGainDefDlg::OnTyped(bool offset, const QString& text)
{
    QLineEdit* edit = offset ? m_pOffset : m_pPreamp;
    int removed = 0;
    const QString kept = FilterSigned(text, offset, &removed);
    for (int i = 0; i < removed; ++i)
        QApplication::beep();
    if (removed) {
        // The caret moves back by the number of characters removed: typing x after 12 puts it at
        // 3, and it returns to 2. It is kept within the remaining text.
        const int caret = std::max(0, edit->cursorPosition() - removed);
        edit->setText(kept);
        edit->setCursorPosition(std::min<int>(caret, int(kept.size())));
    }
    const std::vector<uint32_t> sel = Selection();
    // Only a value within its range is stored; a refused one waits for correction.
    const bool valid = offset ? OffsetValid(kept) : PreampValid(kept);
    // An empty field or a lone minus sign is an unfinished entry, so the records keep their
    // previous value.
    if (!kept.isEmpty() && valid && kept != QStringLiteral("-")) {
        if (offset)
            StoreOffset(*m_pModel, sel, kept);
        else
            StorePreamp(*m_pModel, sel, kept);
    }
    for (uint32_t c : sel)
        WriteRow(c);
    (offset ? m_strOffset : m_strPreamp) = kept;
    SetModified();
}

// Stores a remembered text in the selected channels and returns false when it is unacceptable. An
// empty text counts as nothing to do and succeeds.
bool CGainDefDlg::ApplyText(bool offset)
{
    const QString text = offset ? m_strOffset : m_strPreamp;
    if (text.isEmpty())
        return true;
    const bool valid = offset ? OffsetValid(text) : PreampValid(text);
    if (!valid || text == QStringLiteral("-")) {
        const QString msg = offset ? QString(zk::LoadString(IDS_BAD_ZERO_OFFSET))
                                         .replace(QStringLiteral("%d..%d"), QStringLiteral("-32767..32767"))
                                   : QString(zk::LoadString(IDS_BAD_PREAMP_GAIN))
                                         .replace(QStringLiteral("%d..%d"), QStringLiteral("0..65535"));
        platform::MessageBox(msg, zk::LoadString(IDS_INPUT_ERROR), MB_OK | MB_ICONWARNING);
        QLineEdit* edit = offset ? m_pOffset : m_pPreamp;
        // The faulty text is focused and selected so that the next typing replaces it.
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    // The targets come from the model's shared selection flags, not from this page's list
    // selection.
    std::vector<uint32_t> flagged;
    for (uint32_t c = 0; c < m_pModel->Channels(); ++c)
        if (m_pModel->m_DlgMod[c].bSelected && !m_pModel->Unavailable(c))
            flagged.push_back(c);
    if (offset)
        StoreOffset(*m_pModel, flagged, text);
    else
        StorePreamp(*m_pModel, flagged, text);
    for (uint32_t c : flagged)
        WriteRow(c);
    return true;
}

bool CGainDefDlg::Flush()
{
    // The second field is not tried when the first fails, so at most one message appears per call.
    return ApplyText(false) && ApplyText(true);
}

bool CGainDefDlg::CanLeave()
{
    // This tests what the fields show now, unlike Flush, which uses the remembered texts. The lone
    // minus sign is excluded separately, as in ApplyText.
    const bool ok = PreampValid(m_pPreamp->text()) && OffsetValid(m_pOffset->text()) &&
                    m_pOffset->text() != QStringLiteral("-");
    if (!ok)
        m_pSelectAll->setFocus();
    return ok;
}

void CGainDefDlg::ForgetTexts()
{
    m_strPreamp.clear();
    m_strOffset.clear();
}

void CGainDefDlg::ChooseMode(int index)
{
    const std::vector<uint32_t> sel = Selection();
    // Index -1 means no entry. The enabled state carries the conditions worked out in
    // UpdateControls, so calls made from code obey them too.
    if (index < 0 || !m_pMode->isEnabled())
        return;
    SetIntermediateGain(*m_pModel, sel, uint16_t(m_pMode->itemData(index).toUInt()));
    for (uint32_t c : sel)
        WriteRow(c);
    SetModified();
}
