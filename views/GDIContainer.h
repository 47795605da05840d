// The pens, brushes and fonts all data windows draw with: per channel a line pen, a fill brush and
// two oscillogram pens; per service (controller) channel a pen and a brush; the pens and brush of
// the total series; a default brush; five user fonts (configuration block 47) and a bold font.
// The main frame holds one; it registers with the kernel in list 7, which is served before every
// other list, so its per-channel objects are rebuilt before the windows redraw with them.
// Colours are those of the kernel (COLORREF), turned into pens and brushes here.
#pragma once

#include "ViewRecords.h"

#include "platform/Win.h"

#include <QBrush>
#include <QFont>
#include <QPen>

#include <cstdint>
#include <vector>

class CKernel;
class QWidget;

class CGDIContainer : public CMsgTarget
{
public:
    // Configuration block of the user fonts: five font records.
    static constexpr UINT kFontBlock = 47;
    static constexpr UINT kFontBlockSize = 5 * sizeof(TAGLogFont);
    static constexpr int kUserFonts = 5;

    // One channel's objects.
    struct SChannelObjects {
        QPen pen;           // line pen
        QBrush brush;       // fill brush
        QPen penOsc;        // oscillogram pen
        QPen penOscDot;     // dotted oscillogram pen
        uint32_t crOsc = 0; // oscillogram colour (COLORREF)
    };
    struct SServiceObjects {
        QPen pen;
        QBrush brush;
    };

    CGDIContainer();
    ~CGDIContainer() override;

    // Registers with the kernel in list 7 (string 10003 and 0 when refused) and makes the fixed
    // objects and the initial user fonts; parent is the window of the font dialog.
    int Create(QWidget* parent, CKernel& kernel);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Accessors by channel or service index; null, 0 or the default brush out of range.
    const QPen* GetChannelPen(UINT channel) const;
    const QBrush& GetChannelBrush(UINT channel) const;
    const QPen* GetChannelOscPen(UINT channel) const;
    const QPen* GetChannelOscDotPen(UINT channel) const;
    uint32_t GetChannelOscColor(UINT channel) const;
    const QPen* GetServicePen(UINT service) const;
    const QBrush& GetServiceBrush(UINT service) const;

    // Block 47: the user fonts restored (nothing when the block is missing or of another length)
    // and stored.
    void LoadFonts();
    void SaveFonts();
    // The font dialog for user font 0 to 4; 1 when the operator chose a font.
    int ChooseUserFont(int index);
    // Replaces a user font (the dialog's choice, or tests).
    void SetUserFont(int index, const TAGLogFont& rec);
    const TAGLogFont& GetUserFontRecord(int index) const { return m_lfUser[index]; }

    UINT m_hHandler = 0;
    UINT m_nChannels = 0;
    std::vector<SChannelObjects> m_pChannels;
    std::vector<SServiceObjects> m_pServices;
    int m_nServices = 0;
    QPen m_penTotal;
    QPen m_penTotalDot;
    QBrush m_brTotal;
    QBrush m_brDefault;
    QFont m_fontUser[kUserFonts];
    QFont m_fontBold;

private:
    // Records for the kernel's channel and service counts with provisional grey objects; false
    // when they could not be allocated.
    bool CreateLines();
    void FreeLines();
    // The kernel's colours into the records.
    void ApplyColors();
    void RebuildTotals();

    CKernel* m_pKernel = nullptr;
    QWidget* m_pParent = nullptr;
    TAGLogFont m_lfUser[kUserFonts] = {};
};
