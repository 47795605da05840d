// CCfgCreateData: the configuration wizard as data: the system type, the units (lines or boards)
// with their module or channel counts, the selected unit, the label texts, the two spin steps and
// the structure tree as a flat list of nodes. Type 4 has eight lines on two inputs at least.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class CCfgCreateData
{
public:
    static constexpr int kTypes = 6;

    struct SNode {
        QString text;
        int depth = 0; // 0 root, then one level per parent
        int image = 0; // 0 root, 1 line, board or input, 2 module or channel
        int data = 0;  // unit index + 1 for a unit, 0 otherwise
    };

    std::vector<uint32_t> m_arCounts{0};
    int m_nUnits = 1;
    int m_nCount = 0;
    int m_nTotal = 0;
    int m_nType = 0;
    int m_nSelected = 0;
    QString m_strUnitLabel;
    QString m_strCountLabel;
    QString m_strTotalLabel;

    static QString TypeText(int type);
    static uint32_t DefaultCount(int type);
    static QString RootText(int type);
    static bool UnitSpinEnabled(int type) { return type != 4; }
    static bool CountSpinEnabled(int type) { return type == 0 || type == 4; }

    // The structure reset for a type: every unit the type's default, type 4 with eight units at least.
    void ResetForType(int type);
    // The labels for the type and the selected unit.
    void UpdateLabels();
    // Spin steps as the spin reports them (the up arrow reports -1); false when ignored.
    bool StepUnits(int delta);
    bool StepCount(int delta);
    // Selects a unit by its node data (unit + 1); false for other nodes.
    bool SelectNode(int data);
    std::vector<SNode> BuildTree() const;
    // The unit counts as the hardware manager takes them (type 4: whole inputs of four lines).
    std::vector<uint32_t> Result() const;
};
