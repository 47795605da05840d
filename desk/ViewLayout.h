// The geometry and the board colours of the channel panel: every channel gets a row of controls;
// in double numbering the rows are grouped by board under a framed header, and the channels of a
// line under a label per module. The board headers' colours follow the devices' timer and error
// notices. Plain data: the panel places and paints its controls from it.
#pragma once

#include "platform/Win.h"

#include <cstdint>
#include <vector>

class CKernel;

class CViewLayout
{
public:
    // What the kernel tells of a channel's place (CKernel::H_GetChanBoard).
    struct SChanPlace {
        uint16_t nNumber = 0; // channel number
        uint16_t nRadio = 0;  // radio number, 0 without radio link
        uint32_t nBoard = 0;  // board (or line) number
        uint32_t nKind = 0;   // board kind
        uint16_t nModule = 0; // module number, 0 none
        uint32_t nRows = 0;   // rows the board needs: its channels and its modules
    };
    struct SRect {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool operator==(const SRect&) const = default;
    };
    struct SBoard {
        uint32_t nBoard = 0;  // also the header's control id
        uint32_t nTextId = 0; // string of the header text (ids::IDS_*_HEADER), 0 none
        SRect rcFrame;
        SRect rcHeader;
        uint32_t crFill = kGreen;
        uint32_t crBorder = kBlack;
    };
    struct SLabel {
        uint16_t nModule = 0;
        SRect rc;
    };
    struct SRow {
        int nTop = 0;
        uint16_t nShown = 0; // the number on the channel button: the radio number, else the channel's
    };

    // Colours as stored (0x00BBGGRR).
    static constexpr uint32_t kGreen = 0x00FF00;
    static constexpr uint32_t kBlack = 0x000000;
    static constexpr uint32_t kCyan = 0xFFFF00;
    static constexpr uint32_t kGrey = 0x808080;
    static constexpr uint32_t kRed = 0x0000FF;
    // Notices of the board timers and errors (argument: board number low, status word high).
    static constexpr UINT NOTICE_TIMER = 22;
    static constexpr UINT NOTICE_ERROR = 23;
    static constexpr int ROW_HEIGHT = 18;

    // The places of the kernel's first count channels.
    static std::vector<SChanPlace> KernelPlaces(CKernel& kernel, UINT count);

    // Lays the rows out; doubleNumbering groups them by board and line.
    void Build(const std::vector<SChanPlace>& channels, bool doubleNumbering);

    bool IsDouble() const { return m_bDouble; }
    uint32_t GetChannelCount() const { return uint32_t(m_Rows.size()); }
    uint32_t GetBoardCount() const { return m_nBoards; }
    uint32_t GetLineCount() const { return m_nLines; }
    // Frames, headers and labels exist in double numbering only.
    const std::vector<SBoard>& Boards() const { return m_Boards; }
    const std::vector<SLabel>& Labels() const { return m_Labels; }
    const std::vector<SRow>& Rows() const { return m_Rows; }
    // Horizontal places of a row's controls: button, colour box, show and oscillogram check boxes.
    SRect ButtonRect(uint32_t channel) const
    {
        return RowRect(channel, m_bDouble ? 5 : 2, m_bDouble ? 33 : 30, 0);
    }
    SRect ColourRect(uint32_t channel) const
    {
        return RowRect(channel, m_bDouble ? 36 : 33, m_bDouble ? 56 : 53, 2);
    }
    SRect ShowRect(uint32_t channel) const
    {
        return RowRect(channel, m_bDouble ? 51 : 48, m_bDouble ? 71 : 68, 2);
    }
    SRect OscRect(uint32_t channel) const
    {
        return RowRect(channel, m_bDouble ? 71 : 68, m_bDouble ? 86 : 83, 2);
    }
    // The height of the scrolled area.
    int ScrollHeight() const;

    // A timer or error notice: the first board whose header id is the notice's board number takes
    // its colours. Its index when a colour changed (the header is to be repainted), else -1.
    int SetBoardStatus(LPARAM argument, UINT code);
    // The header colours of an error notice's status word.
    static void StatusColours(uint16_t status, uint32_t* fill, uint32_t* border);

private:
    SRect RowRect(uint32_t channel, int left, int right, int inset) const;

    bool m_bDouble = false;
    uint32_t m_nBoards = 0;
    uint32_t m_nLines = 0;
    std::vector<SBoard> m_Boards;
    std::vector<SLabel> m_Labels;
    std::vector<SRow> m_Rows;
};
