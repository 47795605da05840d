// The modeless filtering results dialog "Результаты фильтрации": shown by the filter pass over
// the stored-data view while the pass runs, with the source and result files, a read-only echo of
// the filter, the progress of the current pass and the hit records read and saved. It has no
// action of its own; the values live in the model (CFltStatDlgModel) the pass fills.
#pragma once

#include "FltStatDlgModel.h"

#include <QDialog>
#include <QHash>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;

class CFltStatDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CFltStatDlg(CFltStatDlgModel& model);
    ~CFltStatDlg() override;

    // Shows the dialog above parent's window (it is not disabled with it).
    void Create(QWidget* parent);
    // The model's values into the controls.
    void Refresh();
    // The bar; the counts written straight into their controls.
    void SetProgress(int percent);
    void SetCounts(int32_t read, int32_t saved);

    QWidget* Control(int id) const { return m_controls.value(id); }

private:
    struct SRadioPair {
        QRadioButton* first = nullptr;
        QRadioButton* second = nullptr;
        int* value = nullptr;
    };

    void BuildControls();
    QLineEdit* AddText(int id, QString* value, int width = 0);
    QLineEdit* AddNumber(int id);
    QLabel* AddLabel(int id, UINT textId);
    QCheckBox* AddCheck(int id, UINT textId, int* value);
    void AddRadioPair(int first, int second, int* value, const QString& firstText = QString(),
                      const QString& secondText = QString());
    // The control of id answers to a second id as well.
    void AddAlias(int alias, int id);

    CFltStatDlgModel& m_Model;
    QHash<int, QWidget*> m_controls;
    QHash<QLineEdit*, QString*> m_texts;
    QHash<QCheckBox*, int*> m_checks;
    std::vector<SRadioPair> m_radios;
    QProgressBar* m_pProgress = nullptr;
};
