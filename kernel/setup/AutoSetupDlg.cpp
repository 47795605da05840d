/*
 * Builds a small modal form with one combo box and four number fields, and moves their values to
 * and from the dialog's public members. The caller sets the members and m_bEditable, calls Load to
 * show them, and runs the dialog. OK goes through accept, which checks the four fields before it
 * writes anything back, so a refused entry or Cancel leaves the members as they were.
 */
#include "AutoSetupDlg.h"

#include "common/ModuleStrings.h"
#include "kernel/KernelIds.h"
#include "platform/MsgBox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace kernelids;

CAutoSetupDlg::CAutoSetupDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(zk::LoadString(IDS_AUTO_TITLE));
    auto* grid = new QGridLayout(this);
    m_pCount = new QComboBox(this);
    for (int i = 1; i <= 32; ++i)
        m_pCount->addItem(QString::number(i));
    for (auto& e : m_pEdits) {
        e = new QLineEdit(this);
        e->setFixedWidth(60);
    }
    // Rows as the operator reads them: buffer, margin, minimum, rise, least change.
    struct SRow {
        uint32_t label;
        QWidget* control;
        uint32_t unit;
    };
    // The m_pEdits indexes follow the value order margin, rise, least change, minimum, not the
    // order on screen, so the third row holds m_pEdits[3]. Load and accept use that same value
    // order; moving a row is harmless, renumbering an edit is not.
    const SRow rows[5] = {{IDS_AUTO_BUFFER_LENGTH, m_pCount, 0},
                          {IDS_AUTO_ABOVE_NOISE, m_pEdits[0], IDS_AUTO_UNIT_DB1},
                          {IDS_AUTO_MIN_THRESHOLD, m_pEdits[3], IDS_AUTO_UNIT_ADC2},
                          {IDS_AUTO_RAISE_RATE, m_pEdits[1], IDS_AUTO_UNIT_DB2},
                          {IDS_AUTO_MIN_CHANGE, m_pEdits[2], IDS_AUTO_UNIT_ADC1}};
    for (int r = 0; r < 5; ++r) {
        auto* label = new QLabel(zk::LoadString(rows[r].label), this);
        grid->addWidget(label, r, 0);
        grid->addWidget(rows[r].control, r, 1);
        if (rows[r].unit)
            grid->addWidget(new QLabel(zk::LoadString(rows[r].unit), this), r, 2);
    }
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(zk::LoadString(IDS_OK), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(zk::LoadString(IDS_CANCEL), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CAutoSetupDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CAutoSetupDlg::reject);
    grid->addWidget(buttons, 5, 0, 1, 3);
}

void CAutoSetupDlg::Load()
{
    const int values[4] = {m_nMargin, m_nNoNoise, m_nHysteresis, m_nLowest};
    for (int i = 0; i < 4; ++i) {
        m_pEdits[i]->setText(QString::number(values[i]));
        m_pEdits[i]->setEnabled(m_bEditable != 0);
    }
    // The items are the plain numbers 1 to 32, so "8" is found at index 7. Text that matches no
    // item, empty text included, falls back to the first item, "1".
    const int index = m_pCount->findText(m_strCount.trimmed());
    m_pCount->setCurrentIndex(index >= 0 ? index : 0);
    m_pCount->setEnabled(m_bEditable != 0);
}

void CAutoSetupDlg::accept()
{
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int v = m_pEdits[i]->text().trimmed().toInt(&ok);
        // toInt also clears ok for empty text and for numbers too large for an int, so these get
        // the "not an integer" message, while 101 parses and gets the range message.
        if (!ok || v < 0 || v > 100) {
            const QString text =
                ok ? zk::LoadString(IDS_PARSE_INT_RANGE).arg(0).arg(100) : zk::LoadString(IDS_PARSE_INT);
            platform::MessageBox(text, windowTitle(), MB_OK | MB_ICONWARNING);
            m_pEdits[i]->setFocus();
            m_pEdits[i]->selectAll();
            return;
        }
        values[i] = v;
    }
    // Reached after all four fields have passed, so the members never hold a mix of old and new
    // values.
    m_nMargin = values[0];
    m_nNoNoise = values[1];
    m_nHysteresis = values[2];
    m_nLowest = values[3];
    m_strCount = m_pCount->currentText();
    QDialog::accept();
}
