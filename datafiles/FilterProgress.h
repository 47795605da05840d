// The progress window of the long operations on stored files (loading, saving and filtering in the
// stored-data view, merging files): the program's progress window with its Cancel, over the
// window of the given owner.
#pragma once

#include "FilterViewModel.h"

#include <memory>

class CProgressDlg;
class QWidget;

class CFilterProgress : public IFilterProgress
{
public:
    explicit CFilterProgress(QWidget* owner);
    ~CFilterProgress() override;

    bool Open(UINT captionId) override;
    void SetStatus(const QString& text) override;
    void SetPos(int percent) override;
    bool IsCancelled() override;
    void ClearCancel() override;
    void Close() override;

private:
    QWidget* m_pOwner;
    std::unique_ptr<CProgressDlg> m_pDlg;
};
