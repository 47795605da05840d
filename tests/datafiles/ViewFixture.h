// The stored-data view over small generated files: the environment's kernel set up with known
// channel values (1 uV per ADC count at 0 dB, gain 20 dB, threshold 100 counts, reference 1000 nV,
// through numbering, 4 hits a page) and helpers to read the rows.
#pragma once

#include "DataFileMaker.h"
#include "FilterFixture.h"

#include "datafiles/FilterViewModel.h"
#include "kernel/hardware/Channel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMap>
#include <QTimer>

class ViewTest : public FilterTest
{
protected:
    void SetUp() override
    {
        FilterTest::SetUp();
        CZelkorHard& h = *env.kernel.m_pHard;
        h.m_General.nPageSize = 4;
        h.m_General.nDin = 1000;
        h.m_General.nSingleNumber = 1;
        for (uint32_t c = 0; c < h.GetMaxChannel(); ++c) {
            TAGChanRecord& r = h.GetChannel(c)->Rec();
            r.fAdcStep = 1.0f;
            r.nGain = 20;
            r.nThreshADC = 100;
            r.nBaseRate = 1000;
            r.crColor = 0x010203 * (c + 1);
        }
    }

    // A view model over a file, loaded in full; without a progress window.
    std::unique_ptr<CFilterViewModel> Open(const QString& path, int readGeneral = 1, int openOsc = 1)
    {
        auto m = std::make_unique<CFilterViewModel>(path, 0, readGeneral, openOsc);
        m->m_bListReady = 1;
        loaded = m->LoadData(TRUE) != FALSE;
        return m;
    }
    // The cells of a row by column header.
    static QMap<QString, QString> Cells(const CFilterViewModel& m, int row)
    {
        QMap<QString, QString> cells;
        for (int c = 0; c < m.ColumnCount(); ++c)
            cells.insert(m.m_arColumns[size_t(c)].strHeader, m.GetItemText(row, c));
        return cells;
    }
    static QString Cell(const CFilterViewModel& m, int row, const char* header)
    {
        return Cells(m, row).value(QString::fromUtf8(header), QStringLiteral("<no column>"));
    }
    static std::vector<LPARAM> Items(const CFilterViewModel& m)
    {
        std::vector<LPARAM> v;
        for (const SHitRow& r : m.m_arRows)
            v.push_back(r.nItem);
        return v;
    }

    // The operator presses Escape in the next progress window shown (the timer fires in the
    // messages the window lets through while the operation runs).
    static void CancelTheNextProgress()
    {
        auto* timer = new QTimer;
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, [timer] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->inherits("CProgressDlg") && w->isVisible()) {
                    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QCoreApplication::sendEvent(w, &escape);
                    timer->stop();
                    timer->deleteLater();
                    return;
                }
        });
        timer->start();
    }

    bool loaded = false;
};
