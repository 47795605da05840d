// The data window of the 3-D views: an MDI child that owns one 3-D plot window and its three
// axes, picks the graph mode from the scheme kind it is made for, keeps a 441-byte state per page
// (graph state, placement, three axis records) and handles the commands all 3-D windows share.
#pragma once

#include "3DGraphWnd.h"
#include "3DScale.h"
#include "Views3DRecords.h"
#include "Views3DStrings.h"

#include "views/MyWnd.h"

#include <memory>
#include <vector>

#pragma pack(push, 1)
// The page state of a 3-D view as the frame stores it.
struct TAG3DPageState {
    TAG3DGraphState Graph; // 0
    int32_t rcLeft;        // 52: normal rectangle
    int32_t rcTop;
    int32_t rcRight;
    int32_t rcBottom;
    uint8_t nShow;  // 68: 0 normal, 1 minimised, 2 maximised, 3 hidden
    TAGScaleData X; // 69
    TAGScaleData Y; // 193
    TAGScaleData Z; // 317
};
#pragma pack(pop)
static_assert(sizeof(TAG3DPageState) == 441);
static_assert(offsetof(TAG3DPageState, X) == 69);
static_assert(offsetof(TAG3DPageState, Z) == 317);

class C3DView : public CMyWnd
{
    Q_OBJECT
public:
    // Command ids of the axis toggles and the window parameters (named in Views3DStrings.h).
    static constexpr int ID_SCALE_X = v3dstr::ID_SCALE_X;
    static constexpr int ID_SCALE_Y = v3dstr::ID_SCALE_Y;
    static constexpr int ID_SCALE_Z = v3dstr::ID_SCALE_Z;
    static constexpr int ID_WND_PARAMS = v3dstr::ID_WND_PARAMS;

    C3DView();
    ~C3DView() override;

    // Creates the window in the MDI area for a scheme kind (2 cylinder, 3 sphere, 4 vessel head,
    // 5 volume, 7 mesh, 8 cone; param: the orientation, or 34 for a mesh window's type).
    bool Create(const QString& title, QMdiArea* parent, int classIndex, int schemeKind, int param,
                const QRect* rect = nullptr);
    bool LoadMeshFile(const QString& name);
    void InvalidateGraph();
    // Automatic axes take the ranges (a logarithmic minimum below 1 becomes 1, also in the array).
    void SetAxisRanges(int32_t minimums[3], const int32_t maximums[3]);
    // The axis toggles: enabled and checked state of a command.
    bool AxisCommandEnabled() const;
    bool AxisCommandChecked(int command) const;
    void OnAxisCommand(int command);

    C3DGraphWnd* Graph() const { return m_pGraph; }
    C3DScale* Scale(int axis) const { return m_pScales[axis].get(); }

    int m_bLocationWnd = 0;

    // ---- CMyWnd --------------------------------------------------------------------------------
    int SetPageState(const void* record, int size, int page, int keepMinimised) override;
    int SetGraphState(const void*, int) override { return 1; }
    int GetPageState(void* record, int size, int page) override;
    int GetGraphState(void*, int) override { return 1; }
    void ShowPage(int page) override;
    void StorePage(int page) override;
    void SetPageCount(unsigned count) override;
    int RemapPages(unsigned newCount, unsigned pairCount, const int32_t* pairs) override;
    int GetStateSize() override { return int(sizeof(TAG3DPageState)); }
    int GetGraphStateSize() override { return 0; }
    void ZoomIn(int, int) override;
    void ZoomBack() override;
    void ResetScales() override { ZoomBack(); }
    void CancelPolygon() override {}
    int PrintView(QPainter* dc, const QRect& rect, int headingFont) override;
    void SetRanges(int, int, int, int, int) override {}

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void OnMdiActivate(bool active) override;
    bool AllocPageArrays();

    C3DGraphWnd* m_pGraph = nullptr;
    std::unique_ptr<C3DScale> m_pScales[3];
    std::vector<TAG3DGraphState> m_pGraphStates;
    std::vector<TAGScaleData> m_pScaleStates[3];
};
