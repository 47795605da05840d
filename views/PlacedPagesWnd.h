// CPlacedPagesWnd: a data window whose page state is its placement only: on every page its normal
// rectangle and whether it is shown, maximised, minimised or hidden there. The zone table, the
// calibration window and the velocity histograms are such windows (a histogram adds its value range).
#pragma once

#include "MyWnd.h"

class CPlacedPagesWnd : public CMyWnd
{
    Q_OBJECT
public:
    static constexpr int STATE_SIZE = 17; // normal rectangle (four i32) and the show byte

    int SetPageState(const void* record, int size, int page, int keepMinimised) override;
    int GetPageState(void* record, int size, int page) override;
    void ShowPage(int page) override;
    void StorePage(int page) override;
    void SetPageCount(unsigned count) override;
    int RemapPages(unsigned newCount, unsigned pairCount, const int32_t* pairs) override;
    int GetStateSize() override { return STATE_SIZE; }
};
