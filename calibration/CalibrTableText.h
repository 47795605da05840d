// The texts of the calibration window's tables, computed from its storages: which of the four
// tables the mode, view and tab select (noise table, test matrix, summary, parameter matrix), their
// sizes, column headers, row labels, cell texts with their pass, fail and doubtful marks, and the
// title of a printed table. The grid and the printout both read them here.
//
// Marks: "..." no value yet; "+" passed; "><" failed; "-" not taking part; in matrices "(x)" the
// emitter's own cell, ">x<" poor reception, "}x{" a variation above its limit, "_x_" a weak
// amplitude, "\x/" weak and poor, "." too few packs.
#pragma once

#include <QString>

#include <cstdint>

class CCalibrStore;
class ICalibrEnv;

class CCalibrTableText
{
public:
    enum EKind { KIND_NONE, KIND_NOISE, KIND_TEST_MATRIX, KIND_SUMMARY, KIND_PARAM_MATRIX };

    CCalibrTableText(const CCalibrStore& store, ICalibrEnv& env) : m_Store(store), m_Env(env) {}

    EKind Kind() const;
    // Rows below the header, and columns including the label column 0.
    int Rows() const;
    int Cols() const;
    // Header of a column (row 0).
    QString Header(int col) const;
    // Label of row 1..Rows() (column 0).
    QString RowLabel(int row) const;
    // Text of a cell, row 1..Rows(), column 1..Cols()-1. Printed matrices show "--" for a pair
    // without receptions, which the grid leaves empty.
    QString Cell(int row, int col, bool forPrint = false) const;

    // Text of one matrix cell into *text (left as it was when the pair has nothing to show).
    void FormatMatrixCell(uint32_t e, uint32_t r, QString* text) const;
    // The noise verdict's text: "..." 0, "+" 1, else "><" and the reason mark ("-" for all six).
    static QString VerdictText(int32_t v);
    // A matrix value: "0" below 0.001, else with the digits its size allows for the statistic.
    static QString FormatValue(float x, int statistic);

    // Name-table entry 0-10 (parameters, summary, statistics), empty beyond.
    static QString NameEntry(int i);
    // Entry 0-7 as the window hands it out, empty otherwise.
    static QString GetParamName(int i);
    static QString StatisticName(int s);
    // The printed table's title: the test or calibration, or the statistic and parameter shown.
    QString PrintTitle() const;

private:
    QString NoiseCell(int row, int col) const;
    QString MatrixCell(int row, int col, bool forPrint) const;
    QString SummaryCell(int row, int col) const;
    QString Quality(float q) const; // "%4.2f" of the multiplied value, "..." when not above 0

    const CCalibrStore& m_Store;
    ICalibrEnv& m_Env;
};
