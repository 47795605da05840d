/*
 * Shows a packed 32-bit address as four number boxes and packs the boxes into one number again.
 * SetAddress fills the boxes; Address reads them afresh on each call, and AddressText formats that
 * result.
 */
#include "IPInputDlg.h"

#include "NetSetupData.h"

#include "common/ModuleStrings.h"
#include "kernel/KernelIds.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace kernelids;

CIPInputDlg::CIPInputDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(zk::LoadString(IDS_IP_INPUT_TITLE));
    auto* top = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        m_pOctets[i] = new QSpinBox(this);
        m_pOctets[i]->setRange(0, 255);
        row->addWidget(m_pOctets[i]);
        if (i < 3)
            row->addWidget(new QLabel(QStringLiteral("."), this));
    }
    top->addLayout(row);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(zk::LoadString(IDS_OK), QDialogButtonBox::AcceptRole);
    buttons->addButton(zk::LoadString(IDS_CANCEL), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttons);
}

void CIPInputDlg::SetAddress(uint32_t address)
{
    // The shifts run 24, 16, 8, 0, so 0xC0A80105 fills the boxes with 192, 168, 1 and 5.
    for (int i = 0; i < 4; ++i)
        m_pOctets[i]->setValue(int((address >> (24 - 8 * i)) & 0xFF));
}

uint32_t CIPInputDlg::Address() const
{
    uint32_t a = 0;
    // Shifting binds tighter than |, so earlier octets move up before the next is added; the 0 to
    // 255 range keeps an octet out of its neighbour's bits.
    for (int i = 0; i < 4; ++i)
        a = a << 8 | uint32_t(m_pOctets[i]->value());
    return a;
}

QString CIPInputDlg::AddressText() const
{
    return CNetSetupData::AddressText(Address());
}
