// The window manager dialog "Менеджер окон": which main data windows exist, the lists of
// correlation and histogram windows with their editors, and the number of oscillogram and
// spectrum windows. On OK it first checks every histogram's steps; only when all are valid does it
// create or destroy the main, oscillogram and spectrum windows through the frame and close. Cancel
// changes nothing. The edited descriptor lists go back to the correlation and histogram manager.
#pragma once

#include "PostRecords.h"
#include "WndParamLists.h"

#include <QDialog>

#include <vector>

class CZKNXMComboBox;
class IPostManHost;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

class CWindowsMan : public QDialog
{
    Q_OBJECT
public:
    // The control numbers, as object names.
    enum : int {
        IDC_MAIN = 1074, IDC_POST_LIST = 1078, IDC_HIST_LIST = 1079, IDC_POST_X = 1311, IDC_POST_Y = 1312,
        IDC_POST_Z = 1314, IDC_POST_CHANNEL = 1480, IDC_HIST_X = 1315, IDC_HIST_Y = 1069, IDC_STEP_X = 1084,
        IDC_STEP_Y = 1070, IDC_DISTR = 1055, IDC_SUMMED = 1095, IDC_COUNT = 1076, IDC_POST_ADD = 1080,
        IDC_POST_DEL = 1082, IDC_HIST_ADD = 1083, IDC_HIST_DEL = 1085
    };
    // The main window types in list order (the parametric inputs follow: 200 + i).
    static const std::vector<int>& MainTypes();

    explicit CWindowsMan(IPostManHost& host, QWidget* parent = nullptr);

    void SetDescriptors(const std::vector<CPostWin>& posts, const std::vector<CHistWin>& hists);
    // After OK: the edited lists without repeats, and the window count.
    void GetDescriptors(std::vector<CPostWin>& posts, std::vector<CHistWin>& hists, int& windowCount) const;
    // Repeats dropped, first of each kept.
    template <class T> static std::vector<T> WithoutRepeats(const std::vector<T>& in)
    {
        std::vector<T> out;
        for (const T& d : in) {
            bool seen = false;
            for (const T& o : out)
                seen = seen || SameWindow(o, d);
            if (!seen)
                out.push_back(d);
        }
        return out;
    }
    // A bin width the dialog accepts.
    static bool StepValid(double step) { return step >= 0.1 && step <= 1000000000.0; }

    // Control actions (also driven by tests).
    void AddPost();
    void DeletePost();
    void AddHist();
    void DeleteHist();
    void SelectPost(int index);
    void SelectHist(int index);
    void OnPostEditors();
    void OnHistEditors();
    void SetWindowCount(int count);
    void accept() override;

    std::vector<CPostWin> m_arrPost;
    std::vector<CHistWin> m_arrHist;
    int m_nSelPost = -1;
    int m_nSelHist = -1;
    int m_nWindowCount = 0;
    QListWidget* m_pMain = nullptr;
    QListWidget* m_pPostList = nullptr;
    QListWidget* m_pHistList = nullptr;
    CZKNXMComboBox* m_pPostX = nullptr;
    CZKNXMComboBox* m_pPostY = nullptr;
    CZKNXMComboBox* m_pPostZ = nullptr;
    CZKNXMComboBox* m_pPostChannel = nullptr;
    CZKNXMComboBox* m_pHistX = nullptr;
    CZKNXMComboBox* m_pHistY = nullptr;
    QLineEdit* m_pStepX = nullptr;
    QLineEdit* m_pStepY = nullptr;
    QComboBox* m_pDistr = nullptr;
    QCheckBox* m_pSummed = nullptr;
    QSpinBox* m_pCount = nullptr;
    QPushButton* m_pPostDel = nullptr;
    QPushButton* m_pHistDel = nullptr;

private:
    void Build();
    void FillMain();
    void RefreshPostItem(int index);
    void RefreshHistItem(int index);
    static void SelectKey(CZKNXMComboBox* box, int key);
    static double ReadStep(const QLineEdit* edit, bool* ok);

    IPostManHost& m_Host;
    CWndParamLists::List m_PostParams;
    CWndParamLists::List m_HistParams;
    CWndParamLists::List m_Channels;
};
