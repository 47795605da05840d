/*
 * Supplies the lists of code and text pairs offered by the window manager's editors, and composes
 * window titles from descriptors with those same lists. Making a title also repairs the
 * descriptor: an unknown code on a required axis is replaced by the list's first entry. The list
 * builders take a null kernel and then give what can be had without it.
 */
#include "WndParamLists.h"

#include "WndStrings.h"

#include "common/ModuleStrings.h"
#include "kernel/Kernel.h"

namespace
{

using namespace dwnd;

QString Text(uint32_t id)
{
    return zk::LoadString(id);
}

// Systems 6 and 7 name this parameter differently; a null kernel counts as system 0 and gets the
// other text.
QString FrequencyText(CKernel* kernel)
{
    const int system = kernel ? kernel->GetSystemType() : 0;
    return Text(system == 6 || system == 7 ? IDS_P_FREQUENCY : IDS_P_COUNTS_DUR);
}

// An input without a name, or a null kernel, gives a numbered name counted from 1: input 0 becomes
// P1.
QString InputName(CKernel* kernel, int input)
{
    QString name;
    if (kernel)
        kernel->H_GetParName(&name, UINT(input));
    if (name.isEmpty())
        name = QStringLiteral("P%1").arg(input + 1);
    return name;
}

} // namespace

// The first pair, code 5, is also the replacement for unknown codes in PostTitle, so moving it
// changes that default.
CWndParamLists::List CWndParamLists::PostParams(CKernel* kernel)
{
    List l{
        {5, Text(IDS_P_AMP_DB)},       {4, Text(IDS_P_AMP_MKV)},        {6, Text(IDS_P_AMP_RMS)},
        {11, Text(IDS_P_ENERGY_DB)},   {10, Text(IDS_P_ENERGY)},        {12, Text(IDS_P_MARSE)},
        {13, Text(IDS_P_DURATION)},    {14, Text(IDS_P_RISE)},          {15, Text(IDS_P_COUNTS)},
        {16, FrequencyText(kernel)},   {62, Text(IDS_P_DUR_RISE)},      {8, Text(IDS_P_AMP_COUNTS)},
        {81, Text(IDS_P_LN_AMP_COUNTS)}, {1, Text(IDS_TIME)},           {20, Text(IDS_P_LOC_X)},
        {21, Text(IDS_P_LOC_Y)},       {22, Text(IDS_P_LOC_Z)},         {63, Text(IDS_P_BURST)},
        {23, Text(IDS_P_LOC_AMP)},     {2, Text(IDS_P_CHANNEL_NO)},     {29, Text(IDS_NOISE)},
        {27, Text(IDS_ACTIVITY)},      {32, Text(IDS_COUNT_RATE)},      {28, Text(IDS_HIT_TOTAL)},
        {30, Text(IDS_COUNT_TOTAL)},
    };
    const int inputs = InputCount(kernel ? kernel->GetSystemType() : 0);
    // Input i gets code 1001 + i, which puts all inputs above 1000; the titles and the channel box
    // test for exactly that.
    for (int i = 0; i < inputs; ++i)
        l.emplace_back(1001 + i, InputName(kernel, i));
    return l;
}

CWndParamLists::List CWndParamLists::HistParams(CKernel* kernel)
{
    return {
        {5, Text(IDS_P_AMP_DB)},     {11, Text(IDS_P_ENERGY_DB)}, {12, Text(IDS_P_MARSE)},
        {13, Text(IDS_P_DURATION)},  {14, Text(IDS_P_RISE)},      {15, Text(IDS_P_COUNTS)},
        {16, FrequencyText(kernel)}, {8, Text(IDS_P_AMP_COUNTS)}, {81, Text(IDS_P_LN_AMP_COUNTS)},
        {23, Text(IDS_P_LOC_AMP)},   {61, Text(IDS_P_HIT_INTERVAL)},
    };
}

// The key is the kernel's channel index, so keys can have gaps where a channel is of neither kind.
CWndParamLists::List CWndParamLists::Channels(CKernel* kernel)
{
    List l;
    if (!kernel)
        return l;
    const UINT n = kernel->H_GetMaxChannel();
    for (UINT i = 0; i < n; ++i) {
        // Kind 2 is numbered by its place in the whole list, not among its own kind: after two
        // channels of kind 1 the next one is P03.
        const int kind = kernel->IsEnableParametChan(i);
        if (kind == 1)
            l.emplace_back(int(i), kernel->H_GetChanString(i, 0, 1, -1));
        else if (kind == 2)
            l.emplace_back(int(i), QString::asprintf("P%02d", int(l.size()) + 1));
    }
    return l;
}

// The first match wins. found tells a missing key from one whose text is empty.
QString CWndParamLists::TextOf(const List& list, int key, bool* found)
{
    for (const auto& e : list)
        if (e.first == key) {
            if (found)
                *found = true;
            return e.second;
        }
    if (found)
        *found = false;
    return QString();
}

// The order is Z / Y / X: X 1, Y 5 and Z -1 give the text of code 5, a slash and the text of code
// 1.
QString CWndParamLists::PostTitle(CPostWin& d, const List& params, const List& channels)
{
    const QString label = TextOf(channels, d.nChannel);
    const QString module = QStringLiteral(" (") + Text(IDS_MODULE) + QStringLiteral(" ") + label + QStringLiteral(") ");
    // Takes the code by reference so that the replacement lands in the descriptor. With an empty
    // list the code stays and the text is empty.
    const auto nameOf = [&](int32_t& code) {
        bool found = false;
        QString text = TextOf(params, code, &found);
        if (!found && !params.empty()) {
            code = params.front().first;
            text = params.front().second;
        }
        if (code > 1000)
            text += module;
        return text;
    };
    const QString x = nameOf(d.nX);
    const QString y = nameOf(d.nY) + QStringLiteral(" / ");
    bool zFound = false;
    // Z is optional, so an unknown code such as -1 is left alone and adds nothing.
    QString z = TextOf(params, d.nZ, &zFound);
    if (!z.isEmpty()) {
        if (d.nZ > 1000)
            z += module;
        z += QStringLiteral(" / ");
    }
    return z + y + x;
}

QString CWndParamLists::HistTitle(CHistWin& d, const List& params)
{
    bool found = false;
    QString x = TextOf(params, d.nX, &found);
    if (!found && !params.empty()) {
        d.nX = params.front().first;
        x = params.front().second;
    }
    // An unknown Y likewise drops out, leaving a title with X alone.
    QString y = TextOf(params, d.nY);
    if (!y.isEmpty())
        y += QStringLiteral(" / ");
    // With a distribution other than 0 or 1 the axes are left out, and only the summed suffix can
    // appear.
    QString title;
    if (d.nDistribution == 0)
        title = Text(IDS_DIFF_DISTR) + QStringLiteral(" / ") + y + x;
    else if (d.nDistribution == 1)
        title = Text(IDS_CUMUL_DISTR) + QStringLiteral(" / ") + y + x;
    if (d.bSummed)
        title += QStringLiteral(" (") + Text(IDS_WM_SUMMED) + QStringLiteral(") ");
    return title;
}
