/*
 * Builds the alarm manager's window and ties its buttons to commands that read the selected rows,
 * let m_List change the records and show the result. Row i of the widget stands for record i of
 * m_List, so the widget is filled again after a change: from scratch when rows may have been added
 * or removed, in place when their number is the same. The row indices that m_List returns are then
 * used to select the same alarms again. Records have to be set before DoModal, which fills the
 * window. Edits reach m_List at once, so a cancelled dialog still holds them, and it is the
 * IDCANCEL result that tells the caller not to fetch them.
 */
#include "AlarmMan.h"

#include "AlarmEditDlg.h"
#include "AlarmEnv.h"
#include "DeskStrings.h"

#include "common/ModuleStrings.h"
#include "platform/Dialogs.h"
#include "platform/MsgBox.h"
#include "views/ViewStrings.h"
#include "windows/WndStrings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "views/ListWidth.h"

#include <algorithm>

namespace
{
// The widest the list is made for its columns: the dialog with its buttons fits 1280 pixels.
constexpr int kMostListWidth = 1080;
} // namespace

CAlarmMan::CAlarmMan(IAlarmEnv& env, CKernel* kernel, QWidget* parent)
    : QDialog(parent), m_Env(env), m_List(kernel)
{
    auto* layout = new QGridLayout(this);
    m_pList = new QTreeWidget(this);
    // Control finds widgets by this name, so it has to be set before anything looks the number up.
    m_pList->setObjectName(QString::number(IDC_LIST));
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Dragging a heading changes only the visual order; the code addresses columns by logical
    // index, so texts stay under their headings.
    m_pList->header()->setSectionsMovable(true);
    m_pList->setMinimumSize(640, 240);
    layout->addWidget(m_pList, 0, 0, 9, 1);
    struct Button {
        int id;
        const char* text; // the template's own text; the others come from the string table
    };
    const Button buttons[] = {{IDOK, nullptr},        {IDCANCEL, nullptr}, {IDC_SELECT_ALL, nullptr},
                              {IDC_ADD, nullptr},     {IDC_EDIT, nullptr}, {IDC_UP, "/\\"},
                              {IDC_DOWN, "\\/"},      {IDC_COPY, nullptr}, {IDC_REMOVE, nullptr},
                              {IDC_LOAD, nullptr},    {IDC_SAVE, nullptr}};
    int row = 0;
    for (const Button& b : buttons) {
        auto* button = new QPushButton(this);
        button->setObjectName(QString::number(b.id));
        // Buttons in a dialog are auto-default unless told otherwise, and Enter would then press
        // the focused one. Only OK is made the default, at the end.
        button->setAutoDefault(false);
        if (b.text)
            button->setText(QString::fromLatin1(b.text));
        if (b.id == IDC_UP || b.id == IDC_DOWN)
            continue; // placed beside each other below
        layout->addWidget(button, row++, 1);
    }
    auto* moves = new QHBoxLayout;
    moves->addWidget(Control(IDC_UP));
    moves->addWidget(Control(IDC_DOWN));
    layout->addLayout(moves, row++, 1);
    layout->setRowStretch(row, 1);
    // Adding a widget again moves it. The loop put Load and Save in rows 7 and 8; with the arrows
    // in row 9 and the stretch in row 10, they end up in rows 11 and 12 at the bottom.
    layout->addWidget(Control(IDC_LOAD), row + 1, 1);
    layout->addWidget(Control(IDC_SAVE), row + 2, 1);

    // The cast gives null for a number that is not a push button, so an id passed here has to be
    // in the buttons array.
    auto on = [this](int id, void (CAlarmMan::*fn)()) {
        connect(qobject_cast<QPushButton*>(Control(id)), &QPushButton::clicked, this, fn);
    };
    on(IDOK, &CAlarmMan::accept);
    on(IDCANCEL, &CAlarmMan::reject);
    on(IDC_SELECT_ALL, &CAlarmMan::OnSelectAll);
    on(IDC_ADD, &CAlarmMan::OnAdd);
    on(IDC_EDIT, &CAlarmMan::OnEdit);
    on(IDC_UP, &CAlarmMan::OnMoveUp);
    on(IDC_DOWN, &CAlarmMan::OnMoveDown);
    on(IDC_COPY, &CAlarmMan::OnCopy);
    on(IDC_REMOVE, &CAlarmMan::OnRemove);
    on(IDC_LOAD, &CAlarmMan::OnLoad);
    on(IDC_SAVE, &CAlarmMan::OnSave);
    // OnEdit goes by the selection, not by the clicked item, so it does nothing unless exactly one
    // row is selected.
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, [this] { OnEdit(); });
    qobject_cast<QPushButton*>(Control(IDOK))->setDefault(true);
}

QWidget* CAlarmMan::Control(int id) const
{
    // Null when no child has that number as its name. Callers in this class use the result
    // unchecked, so they may pass only ids created in the constructor.
    return findChild<QWidget*>(QString::number(id));
}

// Changes only m_List; the rows appear when OnInitDialog fills the widget.
BOOL CAlarmMan::SetAlarmData(UINT count, const TAGAlarmData* records)
{
    return m_List.SetAlarmData(count, records, QStringLiteral("CAlarmMan::SetAlarmData"));
}

const TAGAlarmData* CAlarmMan::GetAlarmData(UINT* count) const
{
    if (count)
        *count = m_List.GetCount();
    // The pointer leads into m_List and holds only until the list is next changed or the dialog
    // destroyed. It is null for an empty list.
    return m_List.GetData();
}

int CAlarmMan::DoModal()
{
    OnInitDialog();
    // Closing the window or pressing Esc rejects the dialog too, and so counts as IDCANCEL.
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CAlarmMan::OnInitDialog()
{
    setWindowTitle(zk::LoadString(desk::IDS_ALARM_MAN_TITLE));
    const std::pair<int, uint32_t> texts[] = {{IDOK, viewstr::IDS_OK},
                                              {IDCANCEL, viewstr::IDS_CANCEL},
                                              {IDC_SELECT_ALL, desk::IDS_ALARM_SELECT_ALL},
                                              {IDC_ADD, desk::IDS_ALARM_ADD},
                                              {IDC_EDIT, desk::IDS_ALARM_EDIT},
                                              {IDC_COPY, desk::IDS_ALARM_COPY},
                                              {IDC_REMOVE, desk::IDS_ALARM_REMOVE},
                                              {IDC_LOAD, desk::IDS_ALARM_LOAD},
                                              {IDC_SAVE, desk::IDS_ALARM_SAVE}};
    // Setting the text as a property works through the plain QWidget pointer without a cast. Up
    // and Down are not in the array because they keep the text from the constructor.
    for (const auto& [id, string] : texts)
        Control(id)->setProperty("text", zk::LoadString(string));
    QStringList headings;
    // The headings are reached by adding 0 to 8 to the first id, so the nine ids have to be
    // consecutive and in column order.
    for (int c = 0; c < CAlarmList::ROW_COLUMNS; ++c)
        headings << zk::LoadString(desk::IDS_ALARM_COLUMN0 + uint32_t(c));
    m_pList->setColumnCount(CAlarmList::ROW_COLUMNS);
    m_pList->setHeaderLabels(headings);
    FillList(true);
    AutoSizeColumns();
}

void CAlarmMan::FillList(bool rebuild)
{
    // Column alignments: active, name, sound, sound file, marker, picture, window, zone, action.
    static constexpr Qt::Alignment kAlign[CAlarmList::ROW_COLUMNS] = {
        Qt::AlignHCenter, Qt::AlignLeft,  Qt::AlignHCenter, Qt::AlignRight, Qt::AlignHCenter,
        Qt::AlignHCenter, Qt::AlignRight, Qt::AlignRight,   Qt::AlignRight};
    // Fetched once per fill, so all rows are judged by the same environment.
    const CAlarmList::SRowEnv env = m_Env.RowEnv();
    // Without a rebuild the existing items are reused, which needs one item per record already
    // there. The selection is lost either way, so callers that want it must select again.
    if (rebuild)
        m_pList->clear();
    else
        m_pList->clearSelection();
    for (UINT i = 0; i < m_List.GetCount(); ++i) {
        const QStringList texts = CAlarmList::RowTexts(m_List.Record(i), env);
        // An item constructed with the tree as its parent is appended to it and owned by it.
        QTreeWidgetItem* item = rebuild ? new QTreeWidgetItem(m_pList) : m_pList->topLevelItem(int(i));
        if (!item)
            break;
        for (int c = 0; c < CAlarmList::ROW_COLUMNS; ++c) {
            item->setText(c, texts.value(c));
            item->setTextAlignment(c, kAlign[c] | Qt::AlignVCenter);
        }
    }
}

void CAlarmMan::AutoSizeColumns()
{
    QHeaderView* header = m_pList->header();
    const QFontMetrics fm(header->font());
    for (int c = 0; c < CAlarmList::ROW_COLUMNS; ++c) {
        m_pList->resizeColumnToContents(c);
        // The contents alone could leave a column narrower than its heading. A heading 60 pixels
        // wide keeps its column at 84 or more, even if the cells need only 40.
        const int heading = fm.horizontalAdvance(m_pList->headerItem()->text(c)) + 24;
        m_pList->setColumnWidth(c, std::max(m_pList->columnWidth(c), heading));
    }
    m_pList->headerItem()->setTextAlignment(0, Qt::AlignHCenter);
    // Every column in view, the last heading too (up to what the smallest screen leaves beside
    // the buttons).
    FitListWidth(*m_pList, kMostListWidth);
}

std::vector<UINT> CAlarmMan::ReadSelection() const
{
    std::vector<UINT> rows;
    for (QTreeWidgetItem* item : m_pList->selectedItems())
        rows.push_back(UINT(m_pList->indexOfTopLevelItem(item)));
    // selectedItems promises no row order, while the list's commands are described for ascending
    // rows.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CAlarmMan::Select(const std::vector<UINT>& rows, bool keepOthers)
{
    if (!keepOthers)
        m_pList->clearSelection();
    QTreeWidgetItem* last = nullptr;
    // Rows without an item are skipped, and the view scrolls to the last one that was found.
    for (UINT r : rows)
        if (QTreeWidgetItem* item = m_pList->topLevelItem(int(r))) {
            item->setSelected(true);
            last = item;
        }
    if (last)
        m_pList->scrollToItem(last);
}

// ---- commands ----------------------------------------------------------------------------------------------

void CAlarmMan::OnAdd()
{
    // Read before the refill, which deletes the items that hold the selection.
    const std::vector<UINT> previous = ReadSelection();
    CAlarmEditDlg dlg(m_Env, this);
    for (int& j : dlg.m_nJoin)
        j = 0;
    dlg.OnInitDialog();
    if (platform::RunModal(dlg) != IDOK)
        return;
    // Zeroed so that a field the dialog does not set has a defined value.
    TAGAlarmData record{};
    dlg.GetAlarmData(&record);
    const int row = m_List.Append(record);
    // Append has already reported the failure, and the widget still matches the unchanged list.
    if (row < 0)
        return;
    FillList(true);
    // The new record is at the end, so the earlier indices still hold. The second call adds the
    // new row to them and scrolls to it.
    Select(previous);
    Select({UINT(row)}, true);
}

void CAlarmMan::OnEdit()
{
    const std::vector<UINT> rows = ReadSelection();
    if (rows.size() != 1)
        return;
    CAlarmEditDlg dlg(m_Env, this);
    dlg.SetAlarmData(m_List.Record(rows[0]));
    dlg.OnInitDialog();
    if (platform::RunModal(dlg) != IDOK)
        return;
    // The record is overwritten in place, and only after OK. The row count stays the same, so
    // refreshing the texts is enough, but the columns are measured again because the new texts may
    // be longer.
    dlg.GetAlarmData(&m_List.Record(rows[0]));
    FillList(false);
    AutoSizeColumns();
    Select(rows);
}

void CAlarmMan::OnRemove()
{
    const std::vector<UINT> rows = ReadSelection();
    if (rows.empty())
        return;
    QString question = zk::LoadString(wnds::IDS_LINES_ASK_DELETE_ROWS);
    // The placeholder is replaced as plain text, not by a printf-style call, so the string has to
    // contain exactly %d.
    question.replace(QLatin1String("%d"), QString::number(rows.size()));
    if (platform::MessageBox(question, zk::ModuleAppName(), MB_OKCANCEL | MB_ICONQUESTION) == IDCANCEL)
        return;
    m_List.Remove(rows);
    FillList(true);
}

void CAlarmMan::OnCopy()
{
    const std::vector<UINT> rows = ReadSelection();
    if (rows.empty())
        return;
    const std::vector<UINT> copies = m_List.Copy(rows);
    // A selection was given, so an empty answer means that the memory was not available.
    if (copies.empty())
        return;
    FillList(true);
    Select(copies);
}

void CAlarmMan::OnMoveUp()
{
    const std::vector<UINT> rows = ReadSelection();
    if (rows.empty())
        return;
    // The returned rows are where the alarms are now, so selecting them lets repeated clicks carry
    // the same alarms upwards: {2, 3} becomes {1, 2}, then {0, 1}, and stays there.
    const std::vector<UINT> moved = m_List.MoveUp(rows);
    FillList(false);
    Select(moved);
}

void CAlarmMan::OnMoveDown()
{
    const std::vector<UINT> rows = ReadSelection();
    if (rows.empty())
        return;
    // As with Up, the selection follows the alarms until their run reaches the last row.
    const std::vector<UINT> moved = m_List.MoveDown(rows);
    FillList(false);
    Select(moved);
}

void CAlarmMan::OnSelectAll()
{
    m_pList->selectAll();
}

void CAlarmMan::SetFileCaption(const QString& path)
{
    setWindowTitle(zk::LoadString(desk::IDS_ALARM_MAN_TITLE) + QStringLiteral(" - ") + path);
}

void CAlarmMan::OnLoad()
{
    // An empty path means that neither a folder nor a name is proposed.
    QString path;
    if (!CAlarmList::PromptFile(&path, true, zk::LoadString(desk::IDS_ALR_FILTER),
                                zk::LoadString(desk::IDS_ALR_EXT)))
        return;
    // LoadFile reports its own failures, so the caption and rows simply stay as they are.
    if (!m_List.LoadFile(path))
        return;
    SetFileCaption(path);
    FillList(true);
    AutoSizeColumns();
}

void CAlarmMan::OnSave()
{
    QString path;
    if (!CAlarmList::PromptFile(&path, false, zk::LoadString(desk::IDS_ALR_FILTER),
                                zk::LoadString(desk::IDS_ALR_EXT)))
        return;
    // The caption names the file only once the save has succeeded.
    if (m_List.SaveFile(path))
        SetFileCaption(path);
}

void CAlarmMan::keyPressEvent(QKeyEvent* event)
{
    // Delete removes alarms only while the list has the focus. Other keys go on to QDialog, which
    // handles Enter and Esc.
    if (event->key() == Qt::Key_Delete && m_pList->hasFocus()) {
        OnRemove();
        return;
    }
    QDialog::keyPressEvent(event);
}
