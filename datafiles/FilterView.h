// The stored-data list view "Фильтрация": the hits of one measured-data file, a page at a time,
// in a sortable list with a strip of channel colours on its left, and the commands on the file
// (filter, open, load, header, delete, save, pages, copy, the oscillogram of a hit, close). The
// file reading and every rule live in m_Model (CFilterViewModel); this window shows the rows and
// passes the operator's commands on. The main frame puts it into an MDI child window (Open).
#pragma once

#include "FilterViewModel.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>

class CFilterDlgModel;
class CFilterPass;
class QComboBox;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class QTableView;

class CFilterView : public QWidget
{
    Q_OBJECT
public:
    // Control ids.
    static constexpr int IDC_CLOSE = 1;
    static constexpr int IDC_FILTER = 1170;
    static constexpr int IDC_OPEN = 1173;
    static constexpr int IDC_LOAD = 1169;
    static constexpr int IDC_HEADER = 1146;
    static constexpr int IDC_DELETE = 1172;
    static constexpr int IDC_SAVE = 1171;
    static constexpr int IDC_NEXT = 1327;
    static constexpr int IDC_PREV = 1328;
    static constexpr int IDC_PAGE = 1435;
    static constexpr int IDC_PAGES = 1326;
    static constexpr int IDC_LIST = 1359;
    static constexpr int IDC_STRIP = 1282;
    // The size the view opens at in the frame's area (no larger than the area): some twenty-five
    // rows of hits and the usual columns.
    static constexpr int kOpenWidth = 1100;
    static constexpr int kOpenHeight = 720;

    CFilterView(const QString& dataPath, int viewNumber, int readGeneral, int openOsc, QWidget* parent = nullptr);
    ~CFilterView() override;

    // The frame's way in: a view of a data file in an MDI child window of the area, loaded and
    // shown (or, with the command-line filtering names set, filtered at once). Null when the file
    // could not be loaded (the reason has been shown).
    static CFilterView* Open(QMdiArea* area, const QString& dataPath, int viewNumber, int readGeneral,
                             int openOsc, const QString& outData = QString(), const QString& outSdo = QString(),
                             const QString& fltFile = QString());

    // Loads the file; FALSE when it could not (the window should then close).
    BOOL OnInitDialog();
    BOOL LoadData(BOOL full) { return m_Model.LoadData(full); }
    // The column table changed in the general settings.
    void ReloadData();

    // The filter command: the filtering parameters dialog for this file; after OK the filter
    // pass writes the filtered files (showing the results dialog while it runs).
    void OnFilter();

    // The list's selected rows in list order; the first selected row from the top shown one.
    std::vector<int> SelectedRows() const;
    int FirstVisibleSelected() const;
    void SelectRow(int row);
    // Copies the selected rows to the clipboard (CSV with ';', else text with tabs).
    void CopyToClipboard(bool csv);
    void OnDelete();
    void OnDblClk();

    QWidget* Control(int id) const { return m_controls.value(id); }
    QTableView* List() const { return m_pList; }

    CFilterViewModel m_Model;
    // The filter pass and what it leaves behind (the view's filter state).
    std::unique_ptr<CFilterPass> m_pFilter;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class CRows;
    class CStrip;
    class CStatus;

    void BuildControls();
    QPushButton* AddButton(int id, UINT textId);
    // Shows the model's rows, columns, pages and title.
    void Refresh();
    void UpdateCommands();
    void OnContextMenu(const QPoint& pos);

    QHash<int, QWidget*> m_controls;
    QTableView* m_pList = nullptr;
    CRows* m_pRows = nullptr;
    CStrip* m_pStrip = nullptr;
    QComboBox* m_pPage = nullptr;
    QLineEdit* m_pPages = nullptr;
    std::unique_ptr<IFilterProgress> m_pProgress;
    std::unique_ptr<CStatus> m_pStatus;
    bool m_bRefreshing = false;
    bool m_bClosed = false;
};
