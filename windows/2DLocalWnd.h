// The location map: the 2-D data window in which a location group shows its sensors, its scheme
// outline and its located events (and, as a second instance, its location-amplitude window). The
// group fills the scheme members and calls SetupScheme, which turns them into the plot's location
// layout for the scheme kind; located events, picture items and the display commands are passed
// on to the plot. The display commands and colour changes reach it through the location manager
// (ViewCommand), not through the kernel's data messages.
#pragma once

#include "views/2DView.h"
#include "views/LocData.h"

#include <cstdint>
#include <vector>

class C2DLocalWnd : public C2DView
{
    Q_OBJECT
public:
    C2DLocalWnd();
    ~C2DLocalWnd() override;

    // The two start flags the axis strips are made with (whether each shows lengths); before
    // Create.
    void SetStartFlags(int a, int b);
    // Applies the scheme to the plot: role 0 the location map, 1 the location-amplitude window
    // with mode its amplitude display; filter the nine location-filter words (or null); 1, or 0
    // (string 143) when memory fails.
    int SetupScheme(int resetScales, int role, int mode, const int32_t* filter, int equalScaling, int variantCode);
    // One located event: counted into the bars of a linear scheme, a point of the others. hits 0
    // and null arrays: an event without hit details.
    void AddLocatedEvent(int32_t x, int32_t y, int amplitude, unsigned hits = 0, const int32_t* values = nullptr,
                         const int16_t* locAmps = nullptr, const int16_t* attens = nullptr);
    int AddPictureItem(void* item);
    void RemovePictureItem(void* item);
    // Display commands: 1 background, 2 axis colours, 3 sensor brushes, 4 clear, 5 restore.
    void ViewCommand(int command);

    unsigned m_nPoints = 0;
    std::vector<TAGSchemeSensor> m_Points;
    int m_nHorz = 0, m_nVert = 0;
    int m_nOriginY = 0, m_nOriginX = 0;
    int m_nShift[2] = {};
    int m_nRing1 = 0, m_nRing2 = 0;
    unsigned m_nBars = 0;
    int m_nMargin = 0;
    int m_nSensorSize = 0;
    int m_nKind = 0;
    int m_nTimeScale = 0;
    int m_nVariant = 0;
    int m_nStartA = 1, m_nStartB = 1;
};
