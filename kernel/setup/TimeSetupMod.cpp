/*
 * Edits three time values of the selected channels in two stages. A keystroke changes only the
 * list rows and the remembered text of its field; Flush later checks that text against the range
 * and writes it to the model's records. UpdateControls computes the range for the current
 * selection, so it has to run after a selection change and before the next commit. ForgetTexts
 * drops what is still pending.
 */
#include "TimeSetupMod.h"

#include "GenChanSetupMod.h"

#include "common/ModuleStrings.h"
#include "kernel/KernelIds.h"
#include "kernel/hardware/ZelkorHard.h"
#include "platform/MsgBox.h"

#include <QApplication>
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

// Tells the page when a field receives the focus.
class CFocusWatch : public QObject
{
public:
    CFocusWatch(QObject* parent, std::function<void()> fn) : QObject(parent), m_fn(std::move(fn)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn)
            m_fn();
        // The event is only observed; returning true would keep it from the edit, which needs it
        // for its own focus handling.
        return false;
    }

private:
    std::function<void()> m_fn;
};

} // namespace

CTimeSetupMod::CTimeSetupMod(CGenChanSetupMod* sheet, CChanSheetModel* model) : CChanPageBase(sheet, model)
{
    QStringList titles;
    for (Id id :
         {IDS_TIME_COL_CHANNEL, IDS_TIME_COL_HIT_TIME, IDS_TIME_COL_DEAD_TIME, IDS_TIME_COL_MAX_DURATION})
        titles << zk::LoadString(id);
    QVBoxLayout* below = BuildFrame(titles, {100, 200, 200, 200}, IDS_TIME_SELECT_ALL);
    auto* grid = new QGridLayout;
    below->addLayout(grid);
    const uint32_t labels[4] = {IDS_TIME_HIT_TIME, IDS_TIME_PEAK_TIME, IDS_TIME_DEAD_TIME,
                                IDS_TIME_MAX_DURATION};
    int col = 0;
    for (int f = 0; f < 4; ++f) {
        m_pEdit[f] = new QLineEdit(this);
        m_pEdit[f]->setFixedWidth(110);
        auto* label = new QLabel(zk::LoadString(labels[f]), this);
        // Field 1 is created but hidden and gets no handlers. It must still exist, because
        // UpdateControls goes through all four fields. Since col does not advance here, fields 0,
        // 2 and 3 take grid columns 0, 1 and 2.
        if (f == 1) {
            m_pEdit[f]->hide();
            label->hide();
            continue;
        }
        grid->addWidget(label, 0, col);
        grid->addWidget(m_pEdit[f], 1, col);
        ++col;
        connect(m_pEdit[f], &QLineEdit::textEdited, this, [this, f](const QString& t) { OnTyped(f, t); });
        // The watcher is a child of its edit, so it is deleted together with it.
        m_pEdit[f]->installEventFilter(new CFocusWatch(m_pEdit[f], [this, f] { OnFocus(f); }));
    }
    grid->setColumnStretch(3, 1);
    auto* search = new QGridLayout;
    below->addLayout(search);
    search->addWidget(new QLabel(zk::LoadString(IDS_TIME_FIND_MODULE), this), 0, 0);
    m_pPhysNum = new QLineEdit(this);
    m_pPhysNum->setFixedWidth(80);
    m_pPhysNum->setValidator(nullptr);
    auto* go = new QPushButton(QStringLiteral(">>"), this);
    go->setFixedWidth(40);
    m_pFound = new QLabel(this);
    search->addWidget(m_pPhysNum, 0, 1);
    search->addWidget(go, 0, 2);
    search->addWidget(m_pFound, 0, 3);
    search->setColumnStretch(3, 1);
    connect(go, &QPushButton::clicked, this, [this] { OnSearch(); });
    const bool enabled = m_pModel->m_Env.bDevicesEnabled != 0;
    m_pPhysNum->setEnabled(enabled);
    go->setEnabled(enabled);
}

// Rebuilds the rows from the records alone, so digits typed but not yet committed disappear from
// the list.
void CTimeSetupMod::Fill()
{
    m_bFilling = true;
    m_pList->clear();
    for (uint32_t c = 0; c < m_pModel->Channels(); ++c) {
        const TAGChanRecord& r = m_pModel->m_Records[c];
        AddRow(c, {QLatin1Char(' ') + ChanName(c), QString::number(r.nPulseCtrl), QString::number(r.nDeadTime),
                   QString::number(r.nMaxDuration)});
    }
    m_bFilling = false;
}

void CTimeSetupMod::UpdateControls()
{
    const std::vector<uint32_t> sel = Selection();
    m_Range = TimeRange(*m_pModel, sel);
    for (int f = 0; f < 4; ++f) {
        QString text;
        if (!sel.empty()) {
            const uint32_t v = TimeValue(m_pModel->m_Records[sel.front()], f);
            // A value is shown only when it is not zero and all selected channels share it: 200
            // and 200 give "200", while 200 and 300, or two zeros, leave the field blank.
            bool same = v != 0;
            for (uint32_t c : sel)
                same = same && TimeValue(m_pModel->m_Records[c], f) == v;
            if (same)
                text = QString::number(v);
        }
        // Setting the text from code does not emit textEdited, so OnTyped does not run and the
        // sheet is not marked as modified.
        m_pEdit[f]->setText(text);
        m_pEdit[f]->setEnabled(Editable());
    }
}

// Takes the shown text as the pending one, so a field that was merely entered is also checked and
// committed by Flush. A blank field, as for differing values, leaves nothing to commit.
void CTimeSetupMod::OnFocus(int field)
{
    m_strRemembered[field] = m_pEdit[field]->text();
}

void CTimeSetupMod::OnTyped(int field, const QString& text)
{
    int removed = 0;
    const QString kept = DigitsOnly(text, &removed);
    for (int i = 0; i < removed; ++i)
        QApplication::beep();
    if (removed) {
        // setText moves the caret to the end, so its place is worked out first: caret 3 with one
        // character removed goes back to 2.
        const int caret = std::max(0, m_pEdit[field]->cursorPosition() - removed);
        m_pEdit[field]->setText(kept);
        m_pEdit[field]->setCursorPosition(std::min<int>(caret, int(kept.size())));
    }
    const int column = ColumnOf(field);
    for (uint32_t c : Selection()) {
        const int row = RowOfChannel(c);
        if (row >= 0 && column >= 0)
            m_pList->topLevelItem(row)->setText(
                column, kept.isEmpty() ? QString::number(TimeValue(m_pModel->m_Records[c], field)) : kept);
    }
    m_strRemembered[field] = kept;
    SetModified();
}

// Works on the remembered text, not on the edit. False means the value was refused, and the caller
// must then stay on the page; empty text counts as success because there is nothing to write.
bool CTimeSetupMod::CommitField(int field)
{
    const QString text = m_strRemembered[field];
    if (text.isEmpty())
        return true;
    if (!TimeTextValid(text, m_Range, m_pModel->m_Env.bFileLoaded != 0)) {
        // The warning text carries the literal "%d..%d", which is replaced by the limits: 10 and
        // 500 would read "10..500".
        const QString msg = QString(zk::LoadString(WarningOfTimeField(field)))
                                .replace(QStringLiteral("%d..%d"),
                                         QStringLiteral("%1..%2").arg(m_Range.nLow).arg(m_Range.nHigh));
        platform::MessageBox(msg, zk::LoadString(IDS_INPUT_ERROR), MB_OK | MB_ICONWARNING);
        m_pEdit[field]->setFocus();
        m_pEdit[field]->selectAll();
        return false;
    }
    const int64_t v = CommitTime(*m_pModel, field, text);
    // A negative result leaves the edit and the rows as they stand and does not hold the operator
    // back.
    if (v < 0)
        return true;
    m_pEdit[field]->setText(QString::number(v));
    const int column = ColumnOf(field);
    for (uint32_t c = 0; c < m_pModel->Channels(); ++c) {
        const int row = RowOfChannel(c);
        if (row >= 0 && column >= 0 && m_pModel->m_DlgMod[c].bSelected)
            m_pList->topLevelItem(row)->setText(column, QString::number(TimeValue(m_pModel->m_Records[c], field)));
    }
    return true;
}

// Stops at the first refused field. If field 2 is refused, field 0 has already been committed and
// field 3 has not been tried.
bool CTimeSetupMod::Flush()
{
    for (int f : {0, 2, 3})
        if (!CommitField(f))
            return false;
    return true;
}

// Unlike Flush, this checks the texts now in the edits, writes nothing and shows no message.
bool CTimeSetupMod::CanLeave()
{
    for (int f : {0, 2, 3})
        if (!TimeTextValid(m_pEdit[f]->text(), m_Range, m_pModel->m_Env.bFileLoaded != 0)) {
            m_pSelectAll->setFocus();
            return false;
        }
    return true;
}

// Without this, a later Flush would write the old text to whichever channels are selected by then.
void CTimeSetupMod::ForgetTexts()
{
    for (QString& s : m_strRemembered)
        s.clear();
}

void CTimeSetupMod::OnSearch()
{
    QString text = zk::LoadString(IDS_NO_SUCH_DEVICE);
    bool ok = false;
    const uint32_t number = m_pPhysNum->text().trimmed().toUInt(&ok);
    // The text "no such device" stays unless the number is within 1 to 65535, the hardware manager
    // exists and it reports the module. Thus "0", "70000" and an empty field never reach the
    // hardware.
    if (ok && number != 0 && number <= 65535 && m_pSheet->Hard()) {
        QString found;
        if (m_pSheet->Hard()->GetModuleVersionText(number, &found))
            text = found;
    }
    m_pFound->setText(text);
}
