// Small pieces the calibration dialogs share: the read-only number edit beside an up-down control,
// the number formats they write and how they read the edits back.
#pragma once

#include <QString>

#include <cstdint>

class QLineEdit;
class QWidget;

class CClbDlgControls
{
public:
    // An edit the user cannot type into, shown in the window colour.
    static QLineEdit* ReadOnlyEdit(QWidget* parent, int width = 56);
    // "%3d".
    static QString Int3(int64_t v);
    // The edit's text as a whole number (leading blanks and digits, as the C library's atoi reads
    // it), as the unsigned field it goes into.
    static uint32_t ReadUInt(const QLineEdit* edit);
    static int32_t ReadInt(const QLineEdit* edit);
    // The edit's text as a real number.
    static double ReadReal(const QLineEdit* edit);
};
