// CTimeSetupMod: the time page of the channel set-up sheet. The pulse-control interval, the dead
// time and the maximum duration of the selected channels, in microseconds, within the range every
// selected module accepts; and the search of a module by its physical number. Typed digits are
// shown in the rows at once and committed at Apply, OK, a page change or a selection change; an
// out-of-range value is refused with a warning and keeps the operator on the page.
#pragma once

#include "ChanPageBase.h"
#include "ChanPageRules.h"

class QLabel;
class QLineEdit;

class CTimeSetupMod : public CChanPageBase
{
    Q_OBJECT
public:
    CTimeSetupMod(CGenChanSetupMod* sheet, CChanSheetModel* model);

    void Fill() override;
    void UpdateControls() override;
    bool Flush() override;
    bool CanLeave() override;
    void ForgetTexts() override;

    // Typing into a field (field 0 pulse control, 2 dead time, 3 maximum duration): the text as
    // the edit holds it after the keystroke.
    void OnTyped(int field, const QString& text);
    void OnFocus(int field);
    void OnSearch();

    QLineEdit* m_pEdit[4] = {}; // 1277, 1278 (hidden), 1279, 1280
    QLineEdit* m_pPhysNum = nullptr; // 1283
    QLabel* m_pFound = nullptr;      // 26005
    QString m_strRemembered[4];
    zk::setup::SRange m_Range;

private:
    bool CommitField(int field);
    static int ColumnOf(int field) { return field == 0 ? 1 : field == 2 ? 2 : field == 3 ? 3 : -1; }
};
