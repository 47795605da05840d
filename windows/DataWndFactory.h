// The data windows of the main desktop by window type: which class shows a type, its title
// ("quantity / axis" from the string table), its window-class index (icon), and its creation:
// construct, create as an MDI child of the desktop, initialise, and post the first QUERYSTART.
//
// The built-in types are the parameter-against-time windows (1, 2, 4 to 20, 29, 41, 48, 50), the
// bar windows (7, 17, 30), the per-channel and service windows (26, 28, 32, 39, 42 to 46, 49) and
// the parametric-input windows (200 to 203). Windows of other subsystems join by registering a
// maker for their range of types (RegisterMaker, e.g. the oscillogram windows 101 to 149 and the
// spectrum windows 151 to 199); until a type has a maker, Create refuses it and says so.
#pragma once

#include "platform/Win.h"

#include <QString>

#include <cstdint>
#include <functional>

class CKernel;
class CMyWnd;
class QMdiArea;
class QRect;

class CDataWndFactory
{
public:
    // The fixed facts of a built-in type.
    struct STypeInfo {
        int nType;
        uint32_t nQuantity; // string of the quantity (Y) text
        uint32_t nAxis;     // string of the axis (X) text
        int nClassIndex;    // window-class index
    };
    // Makes, creates and initialises the window of a type in the MDI area with the title and the
    // rectangle (null: the area's default placement); null when it cannot be made. The factory
    // posts QUERYSTART itself.
    using Maker = std::function<CMyWnd*(int type, const QString& title, QMdiArea* area, const QRect* rect)>;

    // Adds a maker for the types from..to (inclusive), with the data message its windows receive
    // QUERYSTART with (WM_VIEW_DATA or WM_OSC_DATA) and its title rule. A later registration of an
    // overlapping range wins.
    static void RegisterMaker(int from, int to, UINT message, Maker maker,
                              std::function<QString(int type)> title);
    // Takes the makers of a range away again (tests).
    static void UnregisterMaker(int from, int to);

    // The built-in type's facts, null for any other type.
    static const STypeInfo* TypeInfo(int type);
    // The type has a window (built-in or registered).
    static bool CanCreate(int type);
    // The title of a type: "quantity / axis", "name / Время (с)" for the parametric inputs (kernel
    // names), or the registered rule; empty for a type without a window.
    static QString Title(int type, CKernel* kernel);
    // The window of a type, created and prepared; null (with a message for a type whose window
    // this build does not make, when report is set) when it cannot be made.
    static CMyWnd* Create(int type, QMdiArea* area, CKernel* kernel, const QRect* rect = nullptr, bool report = true);
};
