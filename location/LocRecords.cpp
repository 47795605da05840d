#include "LocRecords.h"

#include "common/TextField.h"

#include <algorithm>
#include <utility>

namespace
{

// Bubble sort of n entries by channel, the point indices moving along.
void SortEntries(int32_t* points, int32_t* channels, int n)
{
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = 0; i + 1 < n; ++i)
            if (channels[i] > channels[i + 1]) {
                std::swap(channels[i], channels[i + 1]);
                std::swap(points[i], points[i + 1]);
                swapped = true;
            }
    }
}

template <int N> bool SameSet(const int32_t* a, const int32_t* b)
{
    int32_t x[N], y[N];
    std::copy(a, a + N, x);
    std::copy(b, b + N, y);
    std::sort(x, x + N);
    std::sort(y, y + N);
    return std::equal(x, x + N, y);
}

} // namespace

void CTriad::SortByChannel(CTriad& t)
{
    SortEntries(t.nPoint, t.nChannel, 3);
}

bool CTriad::HasSameChannels(const CTriad& a, const CTriad& b)
{
    return SameSet<3>(a.nChannel, b.nChannel);
}

bool CTriad::HasSamePoints(const CTriad& a, const CTriad& b)
{
    return SameSet<3>(a.nPoint, b.nPoint);
}

void CQuad::SortByChannel(CQuad& q)
{
    SortEntries(q.nPoint, q.nChannel, 4);
}

bool CQuad::HasSameChannels(const CQuad& a, const CQuad& b)
{
    return SameSet<4>(a.nChannel, b.nChannel);
}

bool CQuad::HasSamePoints(const CQuad& a, const CQuad& b)
{
    return SameSet<4>(a.nPoint, b.nPoint);
}

QString zk::loc::FirstHitList(const TAGPackFilterData& p)
{
    return CopyAnsiToWide(p.szChanList, int(sizeof p.szChanList));
}

void zk::loc::SetFirstHitList(TAGPackFilterData& p, const QString& text)
{
    CopyWideToAnsi(text, p.szChanList, int(sizeof p.szChanList));
}
