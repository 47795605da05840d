// The base of the location set-up dialogs: a dialog built in code whose controls are found by
// their numbers, opened with OnInitDialog and run through one modal runner. The runner is the
// dialog's own event loop; tests and batch runs install one that answers the dialog in its place.
#pragma once

#include "platform/MsgBox.h"

#include <QDialog>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CLengthUnits;
class QAbstractButton;
class QLineEdit;

// The 32-bit length fields of a CLengthUnits as they were last shown: a field whose text the
// operator left as it was keeps its exact millimetres when saved (a shown value read back through
// the unit's factor and truncated could lose a millimetre, e.g. 1.005 m).
class CShownLengths
{
public:
    void Remember(const CLengthUnits& units); // after showing
    void Restore(const CLengthUnits& units) const; // after saving
    // The exchange of the unit's signed (ExchangeSignedFields) or unsigned (ExchangeIntFields)
    // fields, remembering what it shows and restoring what was left as shown.
    void Exchange(CLengthUnits& units, int save, bool unsignedFields = false);

private:
    std::vector<QString> m_texts;
    std::vector<int32_t> m_values;
};

class CIdDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CIdDialog(QWidget* parent = nullptr);

    // Opens the dialog (OnInitDialog) and runs it: IDOK or IDCANCEL.
    int DoModal();
    virtual void OnInitDialog() {}
    // OK: the dialog's checks, then accept (IDOK).
    virtual void OnOK() { accept(); }
    int Result() const { return result() == QDialog::Accepted ? IDOK : IDCANCEL; }

    QWidget* Control(int id) const { return m_controls.value(id); }
    template <typename T> T* Ctl(int id) const { return qobject_cast<T*>(m_controls.value(id)); }
    // The text of control id, and a click on it (a button, check box or radio button).
    QString Text(int id) const;
    void SetText(int id, const QString& text);
    void Click(int id);
    void Enable(int id, bool on);
    bool IsEnabled(int id) const;
    bool IsChecked(int id) const;
    void SetCheck(int id, int state); // 0, 1 or 2 (indeterminate)
    int CheckState(int id) const;

    // Number edits as the class library exchanges them: on saving, text that is not a number or
    // lies outside lo..hi is refused with the standard prompt, the edit gets the focus, false.
    bool SaveInt(int id, int64_t lo, int64_t hi, int64_t* value);
    bool SaveDouble(int id, double lo, double hi, double* value);
    void ShowInt(int id, int64_t value) { SetText(id, QString::number(value)); }

protected:
    template <typename T> T* Add(int id, T* widget)
    {
        m_controls.insert(id, widget);
        return widget;
    }
    // The OK and Cancel buttons (ids 1 and 2) in a row (or a column), OK default.
    QWidget* MakeOkCancel(bool vertical = false);

private:
    QHash<int, QWidget*> m_controls;
};
