// The location groups set-up: the operator adds, copies and removes location groups, names them,
// chooses each group's location type, dimensions and desktop page, chooses its channels, opens the
// scheme parameters of its type, edits the cluster legend, and saves or loads the whole set as a
// location settings file. The dialog works on a CLocSetupData (the records, their flags and the
// file); the location manager rebuilds its groups from it after OK.
//
// Scheme parameters: the zonal scheme's dialog is here; the scheme dialogs of the other types are
// handed in by the program (SetSchemeEditor) and get a working copy of the record, which is
// committed only after their OK. A type without its dialog says so.
#pragma once

#include "IdDialog.h"

#include "location/LocSetupData.h"
#include "views/LengthUnits.h"

#include <QStringList>

#include <cstdint>
#include <functional>

class QComboBox;
class QTableWidget;

class CLinearLocSetupDlg : public CIdDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 193;

    // A scheme dialog of a location type: edits the working copy of the record (the sensors carry
    // their channels' colours, the program's attenuation table is the group's); IDOK or IDCANCEL.
    using SchemeEditor = std::function<int(CLinearLocSetupDlg& setup, CGroup& record)>;
    // Installs the editor of a case (a location type code; 7 the flat picture); returns the previous.
    static SchemeEditor SetSchemeEditor(int type, SchemeEditor editor);

    // The channel selection of a location type that has its own (the vessel, sphere, head, cone,
    // volumetric and zonal schemes): edits the working copy of the record; IDOK or IDCANCEL. The
    // set-up commits the copy after IDOK. Returns the previous selector of the type.
    using ChannelSelector = std::function<int(CLinearLocSetupDlg& setup, CGroup& record)>;
    static ChannelSelector SetChannelSelector(int type, ChannelSelector selector);

    explicit CLinearLocSetupDlg(CLocSetupData& data, QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;
    void RefreshAll();
    void FillGroupList();
    void UpdateListRow(int index);
    void UpdateEditFields();
    void UpdateLegendTexts();
    // store 1: the edit fields into the selected record (m_bChanged when they differ); 0: back.
    void UpdateGroupRecord(int store);
    void ControlsToData();
    void DataToControls();

    void OnListItemChanged();
    void OnEditChange();
    void OnDimensionChange();
    void OnTypeChange();
    void OnAddGroup();
    void OnCopyLocation();
    void OnRemove();
    void OnClusterParams();
    void OnSaveFile();
    void OnLoadFile();
    void OnSchemeParams();
    void OnInformation();
    void OnSelectChannels();
    // Selects exactly these list rows, as the operator would.
    void SelectRows(const std::vector<int>& rows);

    // The scheme routines of the group m_nSel.
    void EditZonalScheme();
    void EditByEditor(int key, int leastChannels);

    // The least number of sensors the scheme dialog of a group needs.
    static int LeastChannels(const CGroup& g);
    // The bar count of a linear group as its scheme dialog shows it in unit u, and back.
    static float BarsShown(int32_t bars, int unit, int32_t channels, int32_t length);
    static int32_t BarsFromShown(float value, int unit, int32_t channels, int32_t length, int32_t old);
    // The information text of a location settings file written by version word v.
    static QString FileInfoText(const QString& path, uint32_t version);

    CLocSetupData& m_Data;
    int32_t m_nEditLength = 0, m_nEditWidth = 0, m_nEditHeight = 0;
    QString m_strEditName;
    int32_t m_nEditChannels = 0;
    int32_t m_nEditType = -1;
    int32_t m_nEditPage = -1;
    int32_t m_nSel = -1;
    QStringList m_aGroupNames;
    CLengthUnits m_Units;
    QTableWidget* m_List = nullptr; // 1053
    QComboBox* m_CopyCombo = nullptr; // 1293

    // The picture groups of the set-up (names and positions), offered as display groups.
    void PictureGroups(QStringList* names, std::vector<uint32_t>* ids) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MarkChanged(int index, bool geometry, bool paramsCurrent);
    QString TypeName(int type) const;
    void UpdateSwatches();
    bool m_bUpdating = false;
};
