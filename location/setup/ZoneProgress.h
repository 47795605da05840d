// The progress windows of the planar zone builder: "Заполнение списка лок.-ых зон (C)..." while the
// candidates are generated, then "Проверка локационных зон ..." while they are checked; each
// closes when the next step begins or the work ends. Over the editor that builds the zones, or
// over the main window when the zones are built without one (the cone and cylinder schemes).
#pragma once

#include "PlanarZoneBuilder.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>

class CProgressDlg;

class CZoneProgress
{
public:
    // owner: the window the progress is shown over; none: the main window.
    explicit CZoneProgress(QWidget* owner);
    ~CZoneProgress();
    CZoneProgress(const CZoneProgress&) = delete;
    CZoneProgress& operator=(const CZoneProgress&) = delete;

    // The builder's report: step 0 candidates (the caption names the combinations examined),
    // 1 checking; the percentage reached.
    void Step(int step, int percent, uint64_t total);
    void Close();
    // A report for the builder that steps this object.
    CPlanarZoneBuilder::Progress Reporter()
    {
        return [this](int step, int percent, uint64_t total) { Step(step, percent, total); };
    }

private:
    QPointer<QWidget> m_pOwner;
    bool m_bOwned; // an owner was given (else the main window)
    int m_nStep = -1;
    std::unique_ptr<CProgressDlg> m_pDlg;
};
