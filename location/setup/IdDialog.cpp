/*
 * Gives dialogs built in code a shared way to reach controls by number, exchange numbers and run
 * modally. Derived constructors register widgets through Add; DoModal then calls OnInitDialog
 * before handing the dialog to the runner. The accessors find a control's type by casting, so an
 * unknown id gives an empty or false answer instead of an error. CShownLengths stands apart and
 * guards length fields against rounding between showing and saving.
 */
#include "IdDialog.h"

#include "SetupStrings.h"

#include "common/ModuleStrings.h"
#include "platform/Dialogs.h"
#include "views/LengthUnits.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace locsetup;

CIdDialog::CIdDialog(QWidget* parent) : QDialog(parent) {}

int CIdDialog::DoModal()
{
    // Clears the result of an earlier run, so Result() gives IDCANCEL until something accepts the
    // dialog this time.
    setResult(QDialog::Rejected);
    OnInitDialog();
    return platform::RunModal(*this);
}

QString CIdDialog::Text(int id) const
{
    QWidget* w = Control(id);
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        return p->toPlainText();
    return {};
}

void CIdDialog::SetText(int id, const QString& text)
{
    QWidget* w = Control(id);
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(text);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->setPlainText(text);
}

void CIdDialog::Click(int id)
{
    if (auto* b = qobject_cast<QAbstractButton*>(Control(id)))
        b->click();
}

void CIdDialog::Enable(int id, bool on)
{
    if (QWidget* w = Control(id))
        w->setEnabled(on);
}

bool CIdDialog::IsEnabled(int id) const
{
    QWidget* w = Control(id);
    return w && w->isEnabled();
}

QWidget* CIdDialog::MakeOkCancel(bool vertical)
{
    auto* row = new QWidget(this);
    QBoxLayout* l = vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(row)) : new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    if (!vertical)
        l->addStretch(1);
    auto* ok = Add(1, new QPushButton(zk::LoadString(locsetup::IDS_OK), row));
    auto* cancel = Add(2, new QPushButton(zk::LoadString(locsetup::IDS_CANCEL), row));
    ok->setDefault(true);
    // Without auto-default, Cancel does not take over as the default button when it gets the
    // focus, so Enter stays with OK.
    cancel->setAutoDefault(false);
    l->addWidget(ok);
    l->addWidget(cancel);
    if (vertical)
        l->addStretch(1);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    return row;
}

bool CIdDialog::IsChecked(int id) const
{
    auto* b = qobject_cast<QAbstractButton*>(Control(id));
    return b && b->isChecked();
}

void CIdDialog::SetCheck(int id, int state)
{
    if (auto* c = qobject_cast<QCheckBox*>(Control(id))) {
        c->setCheckState(state == 2 ? Qt::PartiallyChecked : state ? Qt::Checked : Qt::Unchecked);
        return;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(Control(id))) {
        // Qt refuses to uncheck the checked button of an auto-exclusive group, so the flag is
        // lifted for the change and put back after. While it is off, checking a button does not
        // uncheck its siblings; a caller sets each button of the group.
        const bool exclusive = b->autoExclusive();
        b->setAutoExclusive(false);
        b->setChecked(state != 0);
        b->setAutoExclusive(exclusive);
    }
}

int CIdDialog::CheckState(int id) const
{
    if (auto* c = qobject_cast<QCheckBox*>(Control(id)))
        return c->checkState() == Qt::PartiallyChecked ? 2 : c->isChecked() ? 1 : 0;
    return IsChecked(id) ? 1 : 0;
}

namespace
{
} // namespace

bool CIdDialog::SaveInt(int id, int64_t lo, int64_t hi, int64_t* value)
{
    bool ok = false;
    const qlonglong v = Text(id).trimmed().toLongLong(&ok);
    if (ok && v >= lo && v <= hi) {
        *value = v;
        return true;
    }
    // The range goes into the prompt when either end is tighter than that of a signed 32-bit
    // number; 0 to 4294967295 counts as ranged because lo lies above INT32_MIN.
    const bool ranged = lo > INT32_MIN || hi < INT32_MAX;
    QString text = zk::LoadString(ranged ? viewstr::IDS_PARSE_INT_RANGE : IDS_PARSE_INT);
    if (ranged)
        text = text.arg(lo).arg(hi);
    platform::MessageBox(text, zk::ModuleAppName(), MB_OK | MB_ICONWARNING);
    if (QWidget* w = Control(id))
        w->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(Control(id)))
        e->selectAll();
    return false;
}

bool CIdDialog::SaveDouble(int id, double lo, double hi, double* value)
{
    bool ok = false;
    // A decimal comma is accepted: 1,5 is read as 1.5. Text that parses as NaN fails both
    // comparisons below and is refused like a number out of range.
    const double v = Text(id).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (ok && v >= lo && v <= hi) {
        *value = v;
        return true;
    }
    platform::MessageBox(zk::LoadString(IDS_PARSE_REAL_RANGE).arg(lo).arg(hi), zk::ModuleAppName(),
                         MB_OK | MB_ICONWARNING);
    if (QWidget* w = Control(id))
        w->setFocus();
    return false;
}

void CShownLengths::Remember(const CLengthUnits& units)
{
    m_texts.clear();
    m_values.clear();
    const size_t n = std::min(units.m_arrEdits.size(), units.m_arrValues.size());
    for (size_t i = 0; i < n; ++i) {
        // A missing edit or value still gets an empty entry, so that index i means the same field
        // here and in Restore. The values are read as int32_t, so each pointer must lead to a
        // 32-bit field.
        const bool pair = units.m_arrEdits[i] && units.m_arrValues[i];
        m_texts.push_back(pair ? units.m_arrEdits[i]->text() : QString());
        m_values.push_back(pair ? *static_cast<const int32_t*>(units.m_arrValues[i]) : 0);
    }
}

void CShownLengths::Restore(const CLengthUnits& units) const
{
    // The remembered texts bound the loop too, so before the first Remember nothing is put back.
    const size_t n = std::min({units.m_arrEdits.size(), units.m_arrValues.size(), m_texts.size()});
    for (size_t i = 0; i < n; ++i)
        if (units.m_arrEdits[i] && units.m_arrValues[i] && units.m_arrEdits[i]->text() == m_texts[i])
            *static_cast<int32_t*>(units.m_arrValues[i]) = m_values[i];
}

void CShownLengths::Exchange(CLengthUnits& units, int save, bool unsignedFields)
{
    if (unsignedFields)
        units.ExchangeIntFields(save);
    else
        units.ExchangeSignedFields(save);
    // The exchange comes first both ways: on saving it overwrites the fields that Restore then
    // corrects, on showing it writes the texts that Remember records.
    if (save)
        Restore(units);
    else
        Remember(units);
}
