// CIPInputDlg: the address of one network device, entered as four octets.
#pragma once

#include <QDialog>

#include <cstdint>

class QSpinBox;

class CIPInputDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CIPInputDlg(QWidget* parent = nullptr);

    // Packed with the first octet in the highest byte.
    void SetAddress(uint32_t address);
    uint32_t Address() const;
    QString AddressText() const;

    QSpinBox* m_pOctets[4];
};
