/*
 * Lets the user edit private copies of the window descriptors and pushes the outcome to the host
 * only in accept. The constructor loads the parameter lists, builds the controls and then reads
 * the open windows from the host; SetDescriptors fills the two descriptor lists. Row i of a list
 * widget stands for entry i of its array, and m_nSelPost and m_nSelHist name the entry the editors
 * show, or -1 for none. A user's change goes through OnPostEditors or OnHistEditors into that
 * entry at once, and the row's title is then made anew. GetDescriptors hands the edited lists
 * back.
 */
#include "WindowsMan.h"

#include "DataWndFactory.h"
#include "WndStrings.h"
#include "PostManHost.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "kernel/Kernel.h"
#include "views/ListWidth.h"
#include "views/ZKNXMComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace dwnd;

namespace
{

// The widest the lists are made for their titles: the dialog still fits the smallest screen.
constexpr int kMostMainWidth = 480;
constexpr int kMostListWidth = 360;

// Item text of a main window: "Y / X" by the strings of the type's quantity and axis.
struct SMainItem {
    // Kept as the list item's user data, from which accept takes the type to show or hide.
    int type;
    uint32_t y;
    uint32_t x;
};

// The order here is the order of the rows in the dialog and of the types returned by MainTypes.
const SMainItem kMainItems[] = {
    {4, IDS_AVG_AMP, IDS_TIME}, {20, IDS_MAX_AMP, IDS_TIME},      {32, IDS_MAX_COUNTS, IDS_MAX_AMP},
    {6, IDS_ACTIVITY, IDS_TIME},                 {8, IDS_HIT_TOTAL, IDS_TIME},     {7, IDS_HIT_TOTAL, IDS_CHANNEL},
    {28, IDS_COUNT_TOTAL, IDS_TIME},             {30, IDS_COUNT_TOTAL, IDS_CHANNEL}, {41, IDS_COUNT_RATE, IDS_TIME},
    {14, IDS_AVG_ENERGY, IDS_TIME},              {26, IDS_ENERGY_SUM, IDS_TIME},   {10, IDS_AVG_RISE, IDS_TIME},
    {11, IDS_AVG_DURATION, IDS_TIME},            {5, IDS_SUM_AVG_AMP, IDS_TIME},   {9, IDS_SUM_ACTIVITY, IDS_TIME},
    {48, IDS_HIT_NUMBER, IDS_TIME},              {17, IDS_NOISE, IDS_CHANNEL},     {29, IDS_NOISE, IDS_TIME},
    {18, IDS_AVG_COUNTS, IDS_TIME},              {39, IDS_CONTROLLERS, IDS_TIME},  {42, IDS_RADIO_TX, IDS_TIME},
    {43, IDS_RADIO_RX, IDS_TIME},                {44, IDS_RADIO_RATE, IDS_TIME},   {45, IDS_RADIO_ERRORS, IDS_TIME},
    {46, IDS_RADIO_BATTERY, IDS_TIME},           {50, IDS_ASL, IDS_TIME},          {49, IDS_RMS, IDS_TIME},
};

QString Text(uint32_t id)
{
    return zk::LoadString(id);
}

} // namespace

// The list is built from kMainItems on the first call and the same vector is returned afterwards,
// so the reference stays valid for the caller.
const std::vector<int>& CWindowsMan::MainTypes()
{
    static const std::vector<int> types = [] {
        std::vector<int> t;
        for (const SMainItem& m : kMainItems)
            t.push_back(m.type);
        return t;
    }();
    return types;
}

// The order matters: Build fills the combo boxes from the three parameter lists, and FillMain
// needs the list and the spin box that Build makes.
CWindowsMan::CWindowsMan(IPostManHost& host, QWidget* parent) : QDialog(parent), m_Host(host)
{
    CKernel* kernel = &host.PostKernel();
    m_PostParams = CWndParamLists::PostParams(kernel);
    m_HistParams = CWndParamLists::HistParams(kernel);
    m_Channels = CWndParamLists::Channels(kernel);
    Build();
    FillMain();
}

// Widgets made without a parent are adopted by the dialog once the outer layout is installed on
// it, so they are not deleted by hand. The signals are connected last, when every control that the
// slots touch exists.
void CWindowsMan::Build()
{
    setWindowTitle(Text(IDS_WM_CAPTION));
    auto* top = new QHBoxLayout;
    // The main windows.
    auto* mainBox = new QVBoxLayout;
    mainBox->addWidget(new QLabel(Text(IDS_WM_MAIN)));
    m_pMain = new QListWidget;
    m_pMain->setObjectName(QString::number(IDC_MAIN));
    m_pMain->setMinimumWidth(330);
    mainBox->addWidget(m_pMain);
    top->addLayout(mainBox);

    // Makes a combo box whose items carry the parameter code as data, which SelectKey searches
    // for. With withNone an empty item with key -1 comes first, so that the axis can be left out.
    const auto keyed = [this](int id, const CWndParamLists::List& list, bool withNone) {
        auto* box = new CZKNXMComboBox(this);
        box->setObjectName(QString::number(id));
        if (withNone)
            box->AddItem(QString(), -1);
        for (const auto& e : list)
            box->AddItem(e.second, e.first);
        box->FillList();
        return box;
    };

    // The correlation windows.
    auto* right = new QVBoxLayout;
    auto* post = new QGroupBox(Text(IDS_WM_POST));
    auto* pg = new QGridLayout(post);
    m_pPostList = new QListWidget;
    m_pPostList->setObjectName(QString::number(IDC_POST_LIST));
    pg->addWidget(m_pPostList, 0, 0, 4, 1);
    m_pPostX = keyed(IDC_POST_X, m_PostParams, false);
    m_pPostY = keyed(IDC_POST_Y, m_PostParams, false);
    m_pPostZ = keyed(IDC_POST_Z, m_PostParams, true);
    m_pPostChannel = keyed(IDC_POST_CHANNEL, m_Channels, false);
    pg->addWidget(new QLabel(Text(IDS_WM_X)), 0, 1);
    pg->addWidget(m_pPostX, 0, 2);
    pg->addWidget(new QLabel(Text(IDS_WM_Y)), 1, 1);
    pg->addWidget(m_pPostY, 1, 2);
    pg->addWidget(new QLabel(Text(IDS_WM_Z)), 2, 1);
    pg->addWidget(m_pPostZ, 2, 2);
    pg->addWidget(new QLabel(Text(IDS_WM_CHANNEL)), 3, 1);
    pg->addWidget(m_pPostChannel, 3, 2);
    auto* postAdd = new QPushButton(Text(IDS_WM_POST_ADD));
    postAdd->setObjectName(QString::number(IDC_POST_ADD));
    m_pPostDel = new QPushButton(Text(IDS_WM_POST_DEL));
    m_pPostDel->setObjectName(QString::number(IDC_POST_DEL));
    auto* pb = new QHBoxLayout;
    pb->addWidget(postAdd);
    pb->addWidget(m_pPostDel);
    pg->addLayout(pb, 4, 0);
    right->addWidget(post);

    // The histogram windows.
    auto* hist = new QGroupBox(Text(IDS_WM_HIST));
    auto* hg = new QGridLayout(hist);
    m_pHistList = new QListWidget;
    m_pHistList->setObjectName(QString::number(IDC_HIST_LIST));
    hg->addWidget(m_pHistList, 0, 0, 6, 1);
    m_pHistX = keyed(IDC_HIST_X, m_HistParams, false);
    m_pHistY = keyed(IDC_HIST_Y, m_HistParams, true);
    m_pStepX = new QLineEdit;
    m_pStepX->setObjectName(QString::number(IDC_STEP_X));
    m_pStepY = new QLineEdit;
    m_pStepY->setObjectName(QString::number(IDC_STEP_Y));
    m_pDistr = new QComboBox;
    m_pDistr->setObjectName(QString::number(IDC_DISTR));
    // The item positions are the stored codes: OnHistEditors writes the current index straight
    // into nDistribution, and HistTitle reads 0 and 1 in this order. Reordering the items would
    // change what existing descriptors mean.
    m_pDistr->addItem(Text(IDS_DIFF_SHORT));
    m_pDistr->addItem(Text(IDS_CUMUL_SHORT));
    m_pSummed = new QCheckBox(Text(IDS_WM_SUMMED));
    m_pSummed->setObjectName(QString::number(IDC_SUMMED));
    hg->addWidget(new QLabel(Text(IDS_WM_HIST_X)), 0, 1);
    hg->addWidget(m_pHistX, 0, 2);
    hg->addWidget(new QLabel(Text(IDS_WM_STEP_X)), 1, 1);
    hg->addWidget(m_pStepX, 1, 2);
    hg->addWidget(new QLabel(Text(IDS_WM_HIST_Y)), 2, 1);
    hg->addWidget(m_pHistY, 2, 2);
    hg->addWidget(new QLabel(Text(IDS_WM_STEP_Y)), 3, 1);
    hg->addWidget(m_pStepY, 3, 2);
    hg->addWidget(new QLabel(Text(IDS_WM_DISTR)), 4, 1);
    hg->addWidget(m_pDistr, 4, 2);
    hg->addWidget(m_pSummed, 5, 2);
    auto* histAdd = new QPushButton(Text(IDS_WM_HIST_ADD));
    histAdd->setObjectName(QString::number(IDC_HIST_ADD));
    m_pHistDel = new QPushButton(Text(IDS_WM_HIST_DEL));
    m_pHistDel->setObjectName(QString::number(IDC_HIST_DEL));
    auto* hb = new QHBoxLayout;
    hb->addWidget(histAdd);
    hb->addWidget(m_pHistDel);
    hg->addLayout(hb, 6, 0);
    right->addWidget(hist);

    auto* count = new QHBoxLayout;
    count->addWidget(new QLabel(Text(IDS_WM_OSC_COUNT)));
    m_pCount = new QSpinBox;
    m_pCount->setObjectName(QString::number(IDC_COUNT));
    // The limit of 49 keeps the type ranges apart: 100 + 49 is 149, 150 + 49 is 199, and the
    // parametric inputs start at 200.
    m_pCount->setRange(0, 49);
    count->addWidget(m_pCount);
    right->addLayout(count);
    top->addLayout(right);

    auto* buttons = new QDialogButtonBox;
    buttons->addButton(Text(IDS_OK), QDialogButtonBox::AcceptRole);
    buttons->addButton(Text(IDS_CANCEL), QDialogButtonBox::RejectRole);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CWindowsMan::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(postAdd, &QPushButton::clicked, this, &CWindowsMan::AddPost);
    connect(m_pPostDel, &QPushButton::clicked, this, &CWindowsMan::DeletePost);
    connect(histAdd, &QPushButton::clicked, this, &CWindowsMan::AddHist);
    connect(m_pHistDel, &QPushButton::clicked, this, &CWindowsMan::DeleteHist);
    connect(m_pPostList, &QListWidget::currentRowChanged, this, &CWindowsMan::SelectPost);
    connect(m_pHistList, &QListWidget::currentRowChanged, this, &CWindowsMan::SelectHist);
    // The activated signal comes only from a user's choice, not from setCurrentIndex. SelectPost
    // can therefore load the boxes one by one without half-loaded values being written back to the
    // entry.
    for (QComboBox* b : {static_cast<QComboBox*>(m_pPostX), static_cast<QComboBox*>(m_pPostY),
                         static_cast<QComboBox*>(m_pPostZ), static_cast<QComboBox*>(m_pPostChannel)})
        connect(b, &QComboBox::activated, this, [this] { OnPostEditors(); });
    for (QComboBox* b : {static_cast<QComboBox*>(m_pHistX), static_cast<QComboBox*>(m_pHistY), m_pDistr})
        connect(b, &QComboBox::activated, this, [this] { OnHistEditors(); });
    // editingFinished comes on Enter or when the field loses focus, not on setText, so loading an
    // entry does not write it back here either.
    connect(m_pStepX, &QLineEdit::editingFinished, this, [this] { OnHistEditors(); });
    connect(m_pStepY, &QLineEdit::editingFinished, this, [this] { OnHistEditors(); });
    // Clicked rather than toggled, because SelectHist calls setChecked while it loads an entry.
    connect(m_pSummed, &QCheckBox::clicked, this, [this] { OnHistEditors(); });
    connect(m_pCount, &QSpinBox::valueChanged, this, [this](int v) { m_nWindowCount = v; });
    // Nothing is selected at first, which leaves the editors and the delete buttons disabled.
    SelectPost(-1);
    SelectHist(-1);
}

// Adds the fixed types and then one row per parametric input of the connected system, each ticked
// if its window exists now. It also derives the starting window count from the host.
void CWindowsMan::FillMain()
{
    CKernel& kernel = m_Host.PostKernel();
    const auto add = [this](const QString& text, int type) {
        auto* item = new QListWidgetItem(text, m_pMain);
        item->setData(Qt::UserRole, type);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // With -1 the call serves as a question whose answer gives the tick; accept passes 1 or 0
        // to change the state.
        item->setCheckState(m_Host.ShowWindowType(type, -1) ? Qt::Checked : Qt::Unchecked);
    };
    for (const SMainItem& m : kMainItems)
        add(Text(m.y) + QStringLiteral(" / ") + Text(m.x), m.type);
    const int inputs = CWndParamLists::InputCount(kernel.GetSystemType());
    // Input i belongs to window type 200 + i, so the first input is type 200 and the third is 202.
    for (int i = 0; i < inputs; ++i) {
        QString name;
        kernel.H_GetParName(&name, UINT(i));
        add(QStringLiteral("%1 / %2").arg(name, Text(IDS_TIME)), 200 + i);
    }
    // This counts open windows in 101 to 149 and does not look for the highest number: with 101
    // and 103 open the count is 2.
    int count = 0;
    for (int type = 101; type <= 149; ++type)
        if (m_Host.ShowWindowType(type, -1))
            ++count;
    SetWindowCount(count);
    // Every window's title in view, not scrolled sideways.
    FitListWidth(*m_pMain, kMostMainWidth);
}

// A count outside 0 to 49 is ignored and the old one stays. setValue may call back through
// valueChanged, which only stores the same number again.
void CWindowsMan::SetWindowCount(int count)
{
    if (count < 0 || count > 49)
        return;
    m_nWindowCount = count;
    m_pCount->setValue(count);
}

// Works on copies, so the caller's vectors stay as they were whatever the user does.
void CWindowsMan::SetDescriptors(const std::vector<CPostWin>& posts, const std::vector<CHistWin>& hists)
{
    m_arrPost = posts;
    m_arrHist = hists;
    m_pPostList->clear();
    m_pHistList->clear();
    // By reference and not const: PostTitle replaces unknown X and Y codes by the first known one,
    // and the corrected code has to stay in the entry that the title describes.
    for (CPostWin& d : m_arrPost)
        m_pPostList->addItem(CWndParamLists::PostTitle(d, m_PostParams, m_Channels));
    for (CHistWin& d : m_arrHist)
        m_pHistList->addItem(CWndParamLists::HistTitle(d, m_HistParams));
    FitListWidth(*m_pPostList, kMostListWidth);
    FitListWidth(*m_pHistList, kMostListWidth);
    SelectPost(-1);
    SelectHist(-1);
}

// Entries may be edited into duplicates while the dialog is open; they are dropped only in the
// result, and the dialog's own arrays keep them.
void CWindowsMan::GetDescriptors(std::vector<CPostWin>& posts, std::vector<CHistWin>& hists, int& windowCount) const
{
    posts = WithoutRepeats(m_arrPost);
    hists = WithoutRepeats(m_arrHist);
    windowCount = m_nWindowCount;
}

// A key that the box does not hold gives index -1, which shows the box with no choice; the
// editors' handlers read that back as -1.
void CWindowsMan::SelectKey(CZKNXMComboBox* box, int key)
{
    const int index = box->findData(key);
    box->setCurrentIndex(index);
}

// Accepts a comma or a point whatever the system's locale: "2,5" becomes "2.5" and is read as 2.5.
// The caller must look at ok before using the value.
double CWindowsMan::ReadStep(const QLineEdit* edit, bool* ok)
{
    return QLocale::c().toDouble(edit->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')), ok);
}

// Makes an entry current and loads its editors; an index outside the array means no selection. It
// is both called directly and run by the list's currentRowChanged signal.
void CWindowsMan::SelectPost(int index)
{
    m_nSelPost = index >= 0 && size_t(index) < m_arrPost.size() ? index : -1;
    const bool sel = m_nSelPost >= 0;
    if (sel) {
        const CPostWin& d = m_arrPost[size_t(m_nSelPost)];
        SelectKey(m_pPostX, d.nX);
        SelectKey(m_pPostY, d.nY);
        SelectKey(m_pPostZ, d.nZ);
        SelectKey(m_pPostChannel, d.nChannel);
    }
    // The channel box is not in this list because it follows a rule of its own below.
    for (QWidget* w : {static_cast<QWidget*>(m_pPostX), static_cast<QWidget*>(m_pPostY),
                       static_cast<QWidget*>(m_pPostZ), static_cast<QWidget*>(m_pPostDel)})
        w->setEnabled(sel);
    const CPostWin* d = sel ? &m_arrPost[size_t(m_nSelPost)] : nullptr;
    // Only parametric inputs have codes above 1000 (1001 + input), and only for them does the
    // title name a channel. One such axis is enough: X 1, Y 1002, Z -1 enables the box.
    m_pPostChannel->setEnabled(d && (d->nX > 1000 || d->nY > 1000 || d->nZ > 1000));
    // setCurrentRow sends currentRowChanged, which calls this method again. The second call finds
    // the row already equal and stops there, so the comparison ends the recursion.
    if (m_pPostList->currentRow() != m_nSelPost)
        m_pPostList->setCurrentRow(m_nSelPost);
}

// The counterpart of SelectPost, with the same treatment of a bad index and the same guard against
// endless signals at its end.
void CWindowsMan::SelectHist(int index)
{
    m_nSelHist = index >= 0 && size_t(index) < m_arrHist.size() ? index : -1;
    const bool sel = m_nSelHist >= 0;
    if (sel) {
        const CHistWin& d = m_arrHist[size_t(m_nSelHist)];
        SelectKey(m_pHistX, d.nX);
        SelectKey(m_pHistY, d.nY);
        m_pStepX->setText(QString::number(double(d.fStepX)));
        m_pStepY->setText(QString::number(double(d.fStepY)));
        // Any code other than 0 and 1 shows as no choice instead of as one of the two
        // distributions.
        m_pDistr->setCurrentIndex(d.nDistribution == 0 || d.nDistribution == 1 ? d.nDistribution : -1);
        m_pSummed->setChecked(d.bSummed != 0);
    }
    for (QWidget* w : {static_cast<QWidget*>(m_pHistX), static_cast<QWidget*>(m_pHistY),
                       static_cast<QWidget*>(m_pHistDel), static_cast<QWidget*>(m_pStepX),
                       static_cast<QWidget*>(m_pStepY), static_cast<QWidget*>(m_pDistr),
                       static_cast<QWidget*>(m_pSummed)})
        w->setEnabled(sel);
    if (m_pHistList->currentRow() != m_nSelHist)
        m_pHistList->setCurrentRow(m_nSelHist);
}

// Relies on list row and array entry having the same index, so every insertion or removal must be
// made in both. The title call may also correct the entry's codes.
void CWindowsMan::RefreshPostItem(int index)
{
    if (index < 0 || size_t(index) >= m_arrPost.size())
        return;
    m_pPostList->item(index)->setText(CWndParamLists::PostTitle(m_arrPost[size_t(index)], m_PostParams, m_Channels));
}

void CWindowsMan::RefreshHistItem(int index)
{
    if (index < 0 || size_t(index) >= m_arrHist.size())
        return;
    m_pHistList->item(index)->setText(CWndParamLists::HistTitle(m_arrHist[size_t(index)], m_HistParams));
}

// The entry goes into the array first, since its title is made from the stored element, and the
// row must exist before SelectPost can make it current.
void CWindowsMan::AddPost()
{
    m_arrPost.push_back(CPostWin{});
    m_pPostList->addItem(CWndParamLists::PostTitle(m_arrPost.back(), m_PostParams, m_Channels));
    SelectPost(int(m_arrPost.size()) - 1);
}

void CWindowsMan::DeletePost()
{
    if (m_nSelPost < 0)
        return;
    // The index is saved and the selection cleared before the row goes, because takeItem can move
    // the current row and so run SelectPost in the middle of the removal. The closing
    // SelectPost(-1) settles the state whatever was selected meanwhile.
    const int at = m_nSelPost;
    m_arrPost.erase(m_arrPost.begin() + at);
    m_nSelPost = -1;
    // takeItem gives up ownership of the item, so it has to be deleted here.
    delete m_pPostList->takeItem(at);
    for (CZKNXMComboBox* b : {m_pPostX, m_pPostY, m_pPostZ, m_pPostChannel})
        b->setCurrentIndex(-1);
    SelectPost(-1);
}

void CWindowsMan::AddHist()
{
    m_arrHist.push_back(CHistWin{});
    m_pHistList->addItem(CWndParamLists::HistTitle(m_arrHist.back(), m_HistParams));
    SelectHist(int(m_arrHist.size()) - 1);
}

// Follows the order of DeletePost: array entry, selection, row, then a final deselection.
void CWindowsMan::DeleteHist()
{
    if (m_nSelHist < 0)
        return;
    const int at = m_nSelHist;
    m_arrHist.erase(m_arrHist.begin() + at);
    m_nSelHist = -1;
    delete m_pHistList->takeItem(at);
    SelectHist(-1);
}

// Copies all four boxes into the selected entry; without a selection there is nothing to write to.
void CWindowsMan::OnPostEditors()
{
    if (m_nSelPost < 0)
        return;
    CPostWin& d = m_arrPost[size_t(m_nSelPost)];
    const auto key = [](CZKNXMComboBox* b) { return b->currentIndex() >= 0 ? b->currentData().toInt() : -1; };
    d.nX = key(m_pPostX);
    d.nY = key(m_pPostY);
    d.nZ = key(m_pPostZ);
    // A box without a choice gives -1, which is raised to channel 0 so that the stored channel is
    // not negative.
    d.nChannel = std::max(key(m_pPostChannel), 0);
    m_pPostChannel->setEnabled(d.nX > 1000 || d.nY > 1000 || d.nZ > 1000);
    // Comes last because it may rewrite the entry: an X or Y left at -1 becomes the first
    // parameter of the list, while a Z of -1 stays and means no third axis.
    RefreshPostItem(m_nSelPost);
}

// Runs after each edit and once more from accept. Text that does not parse as a number leaves the
// step stored before.
void CWindowsMan::OnHistEditors()
{
    if (m_nSelHist < 0)
        return;
    CHistWin& d = m_arrHist[size_t(m_nSelHist)];
    const auto key = [](CZKNXMComboBox* b) { return b->currentIndex() >= 0 ? b->currentData().toInt() : -1; };
    d.nX = key(m_pHistX);
    d.nY = key(m_pHistY);
    // Without a Y parameter the histogram has no second bin width to enter.
    m_pStepY->setEnabled(d.nY >= 0);
    bool ok = false;
    const double x = ReadStep(m_pStepX, &ok);
    if (ok)
        d.fStepX = float(x);
    const double y = ReadStep(m_pStepY, &ok);
    if (ok)
        d.fStepY = float(y);
    d.nDistribution = m_pDistr->currentIndex();
    d.bSummed = m_pSummed->isChecked() ? 1 : 0;
    RefreshHistItem(m_nSelHist);
}

// Checks first and acts afterwards, so a rejected step leaves the dialog open and the host's
// windows untouched.
void CWindowsMan::accept()
{
    // Takes over the editors' present contents for the selected entry, so that the check below
    // sees what is on screen.
    OnHistEditors();
    // Every entry is checked before any window is made or removed.
    for (size_t i = 0; i < m_arrHist.size(); ++i) {
        const CHistWin& d = m_arrHist[i];
        // The Y step counts only when there is a Y parameter. Steps are stored as float, yet a
        // typed 0.1 passes the lower limit, since the nearest float is slightly above 0.1.
        if (!StepValid(d.fStepX) || (d.nY >= 0 && !StepValid(d.fStepY))) {
            SelectHist(int(i));
            CMsgMan::ErrMsg(zk::LoadString(viewstr::IDS_PARSE_REAL_RANGE)
                                .arg(QStringLiteral("0.1"), QStringLiteral("1000000000")));
            m_pStepX->setFocus();
            return;
        }
    }
    for (int i = 0; i < m_pMain->count(); ++i) {
        const QListWidgetItem* item = m_pMain->item(i);
        m_Host.ShowWindowType(item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked ? 1 : 0);
    }
    // Types 100 + i and 150 + i follow one count. A count of 2 asks for 101, 151, 102 and 152 and
    // sends 0 for the rest up to 149 and 199. CanCreate is consulted only for showing; hiding is
    // requested for every type.
    for (int i = 1; i <= 49; ++i) {
        const int want = i <= m_nWindowCount ? 1 : 0;
        // Types whose windows this build does not make are left alone.
        for (int type : {100 + i, 150 + i})
            if (!want || CDataWndFactory::CanCreate(type))
                m_Host.ShowWindowType(type, want);
    }
    QDialog::accept();
}
