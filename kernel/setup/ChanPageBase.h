// CChanPageBase: what every page of the channel set-up sheet shares. A list with one row per
// channel (or per listed channel) and the colour strip at its left, "Выбрать все", the shared
// selection stored into and restored from the sheet's page state, the modified mark that enables
// Apply, and the flush that commits the page's pending texts into the working copy. A page whose
// flush or leave check refuses keeps the operator on it: no page change, no OK, no Apply.
#pragma once

#include "ChanSheetModel.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class CGenChanSetupMod;
class CColorStrip;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

class CChanPageBase : public QWidget
{
    Q_OBJECT
public:
    CChanPageBase(CGenChanSetupMod* sheet, CChanSheetModel* model, QWidget* parent = nullptr);

    // Builds the page's rows from the working copy.
    virtual void Fill() = 0;
    // Controls from the selection.
    virtual void UpdateControls() = 0;
    // Commits pending texts; false (with the warning shown) when a value is refused.
    virtual bool Flush() { return true; }
    // True when the page may be left (no refused text is pending).
    virtual bool CanLeave() { return true; }
    // Forgets the texts remembered for the selection (the selection changed).
    virtual void ForgetTexts() {}
    // Entering the page: refill and take over the shared selection.
    virtual void OnSetActive();
    // Leaving the page: store the selection.
    virtual bool OnKillActive();

    // The channel of a list row (rows may hold only some channels), -1 when none.
    virtual int ChannelOfRow(int row) const { return row; }
    int RowOfChannel(uint32_t channel) const;

    void StoreSelection();
    void RestoreSelection();
    std::vector<uint32_t> Selection() const { return m_pModel->Selected(); }
    void SelectAll();
    void SetModified();

    QTreeWidget* List() const { return m_pList; }

protected:
    // Makes the list with the column titles and widths, the colour strip and "Выбрать все" (its text
    // given), laid out in the page's top part; controls go into the returned layout below.
    QVBoxLayout* BuildFrame(const QStringList& titles, const std::vector<int>& widths, uint32_t selectAllText);
    // Adds a row for channel c with the texts; greyed when the module is unavailable or limited,
    // not selectable when unavailable.
    QTreeWidgetItem* AddRow(uint32_t c, const QStringList& texts);
    // Colour of the strip cell of a row (default: the channel colour).
    virtual uint32_t StripColour(int row) const;
    // Deselects rows whose channel is unavailable (after a mouse selection).
    void DropUnavailable();
    QString ChanName(uint32_t c) const;
    // A pair of arrow buttons beside a read-only field: step(true) up, step(false) down.
    QWidget* MakeSpin(const std::function<void(bool)>& step);
    // A three-state check box that reports clicks only (the page decides the new state).
    static void ShowTriState(class QCheckBox* box, int state);
    bool Editable() const { return m_pModel->Editable(m_pModel->Selected().size()); }

    CGenChanSetupMod* m_pSheet;
    CChanSheetModel* m_pModel;
    QTreeWidget* m_pList = nullptr;
    CColorStrip* m_pStrip = nullptr;
    QPushButton* m_pSelectAll = nullptr;
    bool m_bFilling = false;

private:
    void OnListSelection();
};
