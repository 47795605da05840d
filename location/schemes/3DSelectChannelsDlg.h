// The channel selection list: the selected channels on the left, the available ones on the right,
// moved between them with four buttons or a double click. Used by the volumetric and zonal location
// groups and by the channel calibration. The caller fills both arrays before the dialog runs and,
// after OK, takes the selected array back, sorted by channel number. Whole sensor records move, so
// the coordinates of a placed channel travel with it; only the channel number is read.
#pragma once

#include "location/LocRecords.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CKernel;
class QListWidget;
class QPushButton;

// What the dialog asks of the kernel.
struct S3DSelectChannelsEnv {
    std::function<QString(uint32_t)> chanName;            // display name of a channel
    std::function<bool(uint32_t, uint32_t)> isBoardEqual; // both channels on one line
    uint32_t contrVersion = 0;                            // the controller's version

    static S3DSelectChannelsEnv FromKernel(CKernel& kernel);
};

class C3DSelectChannelsDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 204;
    // From this controller version on, one group may take channels of different lines.
    static constexpr uint32_t ANY_LINES_VERSION = 0x1006202;

    explicit C3DSelectChannelsDlg(S3DSelectChannelsEnv env, QWidget* parent = nullptr);

    void OnInitDialog();
    void OnAdd();       // 1132 "<----": the highlighted available channels
    void OnRemove();    // 1134 "---->": the highlighted selected channels
    void OnAddAll();    // 1133
    void OnRemoveAll(); // 1135
    void OnOK();

    std::vector<CLocalPoint3D> m_arrAvailable; // shown in 1106
    std::vector<CLocalPoint3D> m_arrSelected;  // shown in 1105; the result after OK

    QListWidget* m_lbSelected = nullptr;   // 1105
    QListWidget* m_lbAvailable = nullptr;  // 1106
    QPushButton* m_btnAdd = nullptr;       // 1132
    QPushButton* m_btnRemove = nullptr;    // 1134
    QPushButton* m_btnAddAll = nullptr;    // 1133
    QPushButton* m_btnRemoveAll = nullptr; // 1135

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillList(QListWidget* list, const std::vector<CLocalPoint3D>& records);
    void FillLists();
    // Moves the highlighted items of list (over from) to the end of to; from keeps the others in
    // the order the list showed them.
    void MoveHighlighted(QListWidget* list, std::vector<CLocalPoint3D>& from, std::vector<CLocalPoint3D>& to);
    void MoveAll(std::vector<CLocalPoint3D>& from, std::vector<CLocalPoint3D>& to);

    S3DSelectChannelsEnv m_Env;
    bool m_bInitDone = false;
};
