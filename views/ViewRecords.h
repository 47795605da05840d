// Records of the data windows that are stored in configuration blocks or handed between windows
// byte for byte: the axis state, the graph state, the window placement, the page state of a 2-D
// view, the polygon mapping and the font record of the user fonts. Little-endian, packed,
// fixed-width fields only.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// The state of one axis (124 bytes): the axis strips of the 2-D views, the axes of the 3-D views,
// the page states and the axis settings dialog exchange it unchanged.
struct TAGScaleData {
    int32_t nFrom;          // 0: lower end, raw axis units (1 or more on a logarithmic axis)
    int32_t nTo;            // 4: upper end
    int32_t bAutoFrom;      // 8: automatic lower end (kept, not used by the strip)
    int32_t bAuto;          // 12: the plot area chooses the range
    int32_t bVisible;       // 16: the strip is shown
    int32_t bNearSide;      // 20: X below / Y left of the plot; 0 above / right
    uint32_t crBack;        // 24: background colour (COLORREF)
    uint32_t crScale;       // 28: colour of line, ticks and labels (COLORREF)
    int32_t nDivisions;     // 32: divisions; 0 no ticks
    int32_t nMinor;         // 36: minor divisions (kept, not drawn)
    int32_t bAutoDivisions; // 40: kept
    int32_t bAutoMinor;     // 44: kept
    char szTitle[30];       // 48: title, fixed 8-bit text field
    uint8_t bPad[2];        // 78: copied with the record
    int32_t nUnits;         // 80: 0 none, 1 ADC, 2 uV, 3 dB, 4 s, 5 min, 6 h
    float fDisplayFrom;     // 84: lower end in microvolts
    float fDisplayTo;       // 88: upper end in microvolts
    int32_t bShowThreshold; // 92: amplitude axes show the threshold
    int32_t bLog;           // 96: 0 linear, 1 logarithmic
    uint16_t wNormalise;    // 100
    uint16_t wMarker;       // 102
    int32_t bScrolling;     // 104: the X axis shows a scrolled window of fixed width
    int32_t nScrollWidth;   // 108: width of that window, raw units
    int32_t nReserved[2];   // 112: copied with the record
    int32_t nReserved2;     // 120: initial 1, kept by every editor
};
static_assert(sizeof(TAGScaleData) == 124);
static_assert(offsetof(TAGScaleData, szTitle) == 48);
static_assert(offsetof(TAGScaleData, nUnits) == 80);
static_assert(offsetof(TAGScaleData, wNormalise) == 100);
static_assert(offsetof(TAGScaleData, nReserved2) == 120);

// Axis units.
inline constexpr int32_t SCALE_UNITS_NONE = 0;
inline constexpr int32_t SCALE_UNITS_ADC = 1;
inline constexpr int32_t SCALE_UNITS_MKV = 2;
inline constexpr int32_t SCALE_UNITS_DB = 3;
inline constexpr int32_t SCALE_UNITS_SEC = 4;
inline constexpr int32_t SCALE_UNITS_MIN = 5;
inline constexpr int32_t SCALE_UNITS_HOUR = 6;

// The graph part of a page state (52 bytes): background colour, lines-or-points mode, the two grid
// flags, a zero word, the location mesh flag and seven zero words.
struct TAGGraphState {
    uint32_t crBack;
    int32_t bPoints;
    int32_t bGridX;
    int32_t bGridY;
    int32_t nZero;
    int32_t bShapes;
    int32_t nReserved[7];
};
static_assert(sizeof(TAGGraphState) == 52);

// A window's placement (44 bytes, the Win32 layout): showCmd 0 = not on that page, 1 normal,
// 2 or 6 or 7 minimised, 3 maximised.
struct TAGWindowPlacement {
    uint32_t length;
    uint32_t flags;
    uint32_t showCmd;
    int32_t ptMinX, ptMinY;
    int32_t ptMaxX, ptMaxY;
    int32_t rcLeft, rcTop, rcRight, rcBottom; // normal rectangle, MDI client coordinates
};
static_assert(sizeof(TAGWindowPlacement) == 44);

inline constexpr uint32_t SW_HIDE = 0;
inline constexpr uint32_t SW_SHOWNORMAL = 1;
inline constexpr uint32_t SW_SHOWMINIMIZED = 2;
inline constexpr uint32_t SW_SHOWMAXIMIZED = 3;
inline constexpr uint32_t SW_MINIMIZE = 6;
inline constexpr uint32_t SW_SHOWMINNOACTIVE = 7;

// The state of a 2-D view on one page (317 bytes).
struct TAG2DPageState {
    TAGScaleData X;      // 0
    TAGScaleData Y;      // 124
    TAGGraphState Graph; // 248
    int32_t rcLeft;      // 300: normal rectangle on that page, MDI client coordinates
    int32_t rcTop;
    int32_t rcRight;
    int32_t rcBottom;
    uint8_t nShow; // 316: 0 normal, 1 minimised, 2 maximised, 3 not on this page
};
static_assert(sizeof(TAG2DPageState) == 317);
static_assert(offsetof(TAG2DPageState, Graph) == 248);
static_assert(offsetof(TAG2DPageState, rcLeft) == 300);

// The mapping of the plot area in which a polygon was closed (104 bytes); the filters read the
// polygon's points through it.
struct TAGPolyMapping {
    int32_t nUnused[2];    // 0: not written by the views
    double dLabelFactorX;  // 8
    double dLabelFactorY;  // 16
    double dScaleX;        // 24: logical units per data unit
    double dScaleY;        // 32
    int32_t nOrgX;         // 40: data origin
    int32_t nOrgY;         // 44
    int32_t nXFrom, nXTo;  // 48: X axis range
    int32_t nYFrom, nYTo;  // 56: Y axis range
    int32_t bLogX, bLogY;  // 64
    double dLogAX, dLogBX; // 72: X log scale and offset
    double dLogAY, dLogBY; // 88: Y log scale and offset
};
static_assert(sizeof(TAGPolyMapping) == 104);

// One user font (92 bytes, the Win32 LOGFONTW layout).
struct TAGLogFont {
    int32_t lfHeight; // negative: character height in pixels; positive: cell height
    int32_t lfWidth;
    int32_t lfEscapement;
    int32_t lfOrientation;
    int32_t lfWeight;
    uint8_t lfItalic;
    uint8_t lfUnderline;
    uint8_t lfStrikeOut;
    uint8_t lfCharSet;
    uint8_t lfOutPrecision;
    uint8_t lfClipPrecision;
    uint8_t lfQuality;
    uint8_t lfPitchAndFamily;
    char16_t lfFaceName[32];
};
static_assert(sizeof(TAGLogFont) == 92);


// The picture overlay of a plot area (288 bytes): stored with the view's page state as its graph
// settings record.
struct TAGPictureData {
    int32_t bShow;       // 0: the picture is loaded and drawn
    int32_t nLeft;       // 4: data units of the X axis
    int32_t nTop;        // 8: data units of the Y axis
    int32_t nRight;      // 12
    int32_t nBottom;     // 16
    char szPath[260];    // 20: fixed 8-bit text field
    int32_t bKeepAspect; // 280: the height follows the width by the picture's aspect
    int32_t nKind;       // 284: 0 placeable Windows metafile, 1 enhanced metafile, 2 raster image
};
static_assert(sizeof(TAGPictureData) == 288);
static_assert(offsetof(TAGPictureData, szPath) == 20);
static_assert(offsetof(TAGPictureData, bKeepAspect) == 280);

inline constexpr int32_t PICTURE_WMF = 0;
inline constexpr int32_t PICTURE_EMF = 1;
inline constexpr int32_t PICTURE_RASTER = 2;

// The additional line of the time windows (552 bytes, configuration block 252): a loading curve
// read from a file or the line of a parametric input's window, on a second Y axis.
struct TAGImportLineData {
    int32_t bShow;         // 0
    int32_t nSource;       // 4: 0 file, 1 parametric input (the line follows that input's window)
    int32_t nParamIndex;   // 8: the input; its window has window type 200 + this
    int32_t nParamChannel; // 12: the line of that window
    char szName[260];      // 16: fixed 8-bit text field
    char szPath[260];      // 276: fixed 8-bit text field
    int32_t nThickness;    // 536: 1 to 5
    uint32_t crColor;      // 540: COLORREF
    double dDecimals;      // 544: the values are integers scaled by 10^decimals
};
static_assert(sizeof(TAGImportLineData) == 552);
static_assert(offsetof(TAGImportLineData, szPath) == 276);
static_assert(offsetof(TAGImportLineData, dDecimals) == 544);

#pragma pack(pop)
