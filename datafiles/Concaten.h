// The file-merging dialog "Объединение файлов": the source list, the kind of sources, the
// template, the result files, and OK, which merges. The values and every rule live in m_Data
// (CConcatenModel); this window shows them and passes the operator's actions on.
#pragma once

#include "ConcatenModel.h"

#include <QDialog>
#include <QHash>

#include <memory>

class IFilterProgress;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QTableWidget;

class CConcaten : public QDialog
{
    Q_OBJECT
public:
    explicit CConcaten(QWidget* parent = nullptr);
    ~CConcaten() override;

    // Opens the dialog and runs it modally (through the program's environment): IDOK or IDCANCEL.
    int DoModal();
    void OnInitDialog();

    QWidget* Control(int id) const { return m_controls.value(id); }
    QTableWidget* List() const { return m_pList; }

    CConcatenModel m_Data;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    // Values into the controls and back.
    void WriteControls();
    void ReadControls();
    void Act(const std::function<void()>& action);
    void OnOk();

    QHash<int, QWidget*> m_controls;
    QTableWidget* m_pList = nullptr;
    std::unique_ptr<IFilterProgress> m_pProgress;
    bool m_bWriting = false;
};
