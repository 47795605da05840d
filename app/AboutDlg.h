// The About box: the program's name, version and maker, and a web address shown as a link that
// opens in the system's browser.
#pragma once

#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // Control numbers of the dialog's texts.
    static constexpr int IDC_VERSION = 28000;
    static constexpr int IDC_TEXT1 = 28001;
    static constexpr int IDC_TEXT2 = 28002;
    static constexpr int IDC_TEXT3 = 28003;
    static constexpr int IDC_TEXT4 = 28004;
    static constexpr int IDC_LINK = 1482;

    // The text shown in a control (empty for an unknown number).
    QString ControlText(int id) const;
    bool LinkVisited() const { return m_bLinkVisited; }
    // Opens the link (as a click on it does).
    void OnLinkClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateLinkColour();

    QLabel* m_pLink = nullptr;
    bool m_bLinkVisited = false;
};
