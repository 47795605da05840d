// The conditions of one alarm as the alarm editor keeps them while it is open: which parameter
// each of the four conditions tests, which parameters each condition's list offers (a condition
// may only join conditions of compatible kinds), which controls are enabled, and the rows written
// back on OK from the bound texts, with their checks.
#pragma once

#include "kernel/AlarmRecord.h"
#include "platform/Win.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

class CAlarmConditions
{
public:
    static constexpr int NONE = 1000; // "---Ничего---"
    static constexpr int CONDITIONS = 4;
    static constexpr int BOUNDS = 6; // lower and upper bound of ranges 1, 2, 3
    static constexpr int CODE_CHANNEL = 2;

    // Kinds of the alarm parameters.
    enum { KIND_NONE = 0, KIND_CHANNEL = 1, KIND_HIT = 2, KIND_BLOCK = 3, KIND_EVENT = 4 };

    static int GetParamKind(int code);
    static bool HasRanges(int code);
    static bool AreCompatible(int inUse, int candidate);
    // The parameters of the first list, in their order; the third parametric input only where the
    // system has three.
    static std::vector<int> ParamList(int systemType);

    explicit CAlarmConditions(int systemType = 0);

    // The conditions of a stored record (a code is taken only when its row is in use, the code is
    // in the first list and has a kind; a condition is taken only after all before it), with the
    // bounds of flagged ranges as texts: channels by channelText of the 1-based number, other
    // values as whole numbers.
    void SetRows(const std::array<TAGFilterCond, CONDITIONS>& rows,
                 const std::function<QString(uint32_t)>& channelText);

    int Code(int k) const { return m_nCode[k]; } // NONE when condition k has no parameter
    bool InUse(int k) const { return m_bInUse[k]; }
    const std::vector<int>& List(int k) const { return m_List[k]; }
    QString& Bound(int k, int i) { return m_strBound[k][i]; }
    const QString& Bound(int k, int i) const { return m_strBound[k][i]; }

    // The operator picks a parameter (NONE: none) for condition k; the name becomes the item's text
    // when it is empty.
    void Choose(int k, int code, QString* name, const std::function<QString(int)>& itemText);

    bool IsListEnabled(int k) const;
    bool AreBoundsEnabled(int k) const;
    bool IsJoinEnabled(int k) const; // the join of condition k (1 to 3) to those before it
    bool IsChannelColumnShown() const;

    // The rows as OK writes them. parseChannel gives the 1-based channel number of a text (0 when
    // it names none). 0 when they are sound, else the message to show (ids::IDS_ALARM_*).
    UINT MakeRows(std::array<TAGFilterCond, CONDITIONS>* rows, const std::function<QString(int)>& itemText,
                  const std::function<uint32_t(const QString&)>& parseChannel) const;

    // Whether an alarm with these notices can tell the operator anything; false only for an active
    // alarm without a marker whose sound is on but unplayable and whose section is on but
    // incomplete.
    static bool NoticeWorks(bool active, bool marker, bool soundOn, bool soundPlayable, bool sectionOn,
                            bool sectionComplete);

private:
    void Clear(int k, bool list, bool texts);
    void Refill(int k);

    std::vector<int> m_FirstList;
    std::array<int, CONDITIONS> m_nCode{};
    std::array<bool, CONDITIONS> m_bInUse{};
    std::array<std::vector<int>, CONDITIONS> m_List;
    std::array<std::array<QString, BOUNDS>, CONDITIONS> m_strBound;
};
