#include "LocRecords.h"

#include "common/TextField.h"

#include <algorithm>
#include <utility>

namespace
{

// Bubble sort of n entries by channel (unsigned, so -1 goes last), the point indices moving along;
// equal channels keep their order.
void SortEntries(int32_t* points, int32_t* channels, int n)
{
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = 0; i + 1 < n; ++i)
            if (uint32_t(channels[i]) > uint32_t(channels[i + 1])) {
                std::swap(channels[i], channels[i + 1]);
                std::swap(points[i], points[i + 1]);
                swapped = true;
            }
    }
}

// Each entry of a is matched against every still unmatched entry of b (one value of a may take
// several equal entries of b); the sets are the same when exactly N matches were made.
template <int N> bool SameSet(const int32_t* a, const int32_t* b)
{
    bool matched[N] = {};
    int count = 0;
    for (int k = 0; k < N; ++k)
        for (int l = 0; l < N; ++l)
            if (a[k] == b[l] && !matched[l]) {
                matched[l] = true;
                ++count;
            }
    return count == N;
}

// Every pair of equal channels counted; n pairs for zones of distinct channels holding the same.
template <int N> bool PairCount(const int32_t* a, const int32_t* b)
{
    int count = 0;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            count += a[i] == b[j] ? 1 : 0;
    return count == N;
}

// c1 becomes c2, otherwise c2 becomes c1, in one pass.
void SwapEntries(int32_t* channels, int n, int32_t c1, int32_t c2)
{
    for (int k = 0; k < n; ++k) {
        if (channels[k] == c1)
            channels[k] = c2;
        else if (channels[k] == c2)
            channels[k] = c1;
    }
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

bool CTriad::MatchesChannels(const CTriad& a, const CTriad& b)
{
    return PairCount<3>(a.nChannel, b.nChannel);
}

void CTriad::SwapChannels(CTriad& t, int32_t c1, int32_t c2)
{
    SwapEntries(t.nChannel, 3, c1, c2);
    SortByChannel(t);
}

bool CQuad::MatchesChannels(const CQuad& a, const CQuad& b)
{
    return PairCount<4>(a.nChannel, b.nChannel);
}

void CQuad::SwapChannels(CQuad& q, int32_t c1, int32_t c2)
{
    SwapEntries(q.nChannel, 4, c1, c2);
    SortByChannel(q);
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
