// CMainSetupDlg: the system set-up sheet "Общие параметры комплекса" with its four pages: general,
// network connections, export parameters and text view parameters. Init takes what the hardware
// manager hands over; OK exchanges every page (a refused value keeps the sheet open on its page)
// and Result gives the edited values back. The export and text pages write only when they were
// shown. Apply stays disabled: every value takes effect on OK. Help opens the program's help file.
#pragma once

#include "GeneralSetupData.h"
#include "NetSetupData.h"

#include "kernel/hardware/HardDialogs.h"

#include <QDialog>

#include <array>

class QTabWidget;
class QPushButton;
class CGeneralSetupDlg;
class CNetIPDlg;
class CExportDlg;
class CTextDlg;

class CMainSetupDlg : public QDialog
{
    Q_OBJECT
public:
    CMainSetupDlg(const QString& caption, QWidget* parent, int startPage);

    void Init(const CHardDialogs::SSystemSheet& io, int systemType);
    void Result(CHardDialogs::SSystemSheet& io) const;

    void accept() override;

    QTabWidget* Tabs() const { return m_pTabs; }
    CGeneralSetupDlg* m_pGeneral;
    CNetIPDlg* m_pNet;
    CExportDlg* m_pExport;
    CTextDlg* m_pText;
    QPushButton* m_pApply;
    QPushButton* m_pHelp; // "Справка": the library's Help command

private:
    QTabWidget* m_pTabs;
    CGeneralSetupData m_General;
    CNetSetupData m_Net;
    CHardDialogs::SSystemSheet m_Io;
    std::array<bool, 4> m_bShown{};
};
