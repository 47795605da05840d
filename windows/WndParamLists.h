// The parameter lists of the window manager (correlation X/Y/Z, histogram X/Y, the channels whose
// parametric inputs a correlation window shows) and the title rule of the correlation and
// histogram windows, without the dialog.
#pragma once

#include "PostRecords.h"

#include <QString>

#include <utility>
#include <vector>

class CKernel;

class CWndParamLists
{
public:
    using List = std::vector<std::pair<int, QString>>; // (key, text) in list order

    // Number of parametric inputs of a system type: two for types 2 to 5, else four.
    static int InputCount(int systemType) { return systemType >= 2 && systemType <= 5 ? 2 : 4; }

    // The lists; the kernel gives the system type and the parametric inputs' names (null: four
    // inputs named by their number).
    static List PostParams(CKernel* kernel);
    static List HistParams(CKernel* kernel);
    static List Channels(CKernel* kernel);

    // The title of a correlation (kind 35) or histogram (kind 36) window; an X (or Y) code that
    // is not in the list becomes the list's first code in the descriptor.
    static QString PostTitle(CPostWin& d, const List& params, const List& channels);
    static QString HistTitle(CHistWin& d, const List& params);

    static QString TextOf(const List& list, int key, bool* found = nullptr);
};
