/*
 * Rows live in a map keyed by id, where a later row replaces the whole earlier one, rules
 * included, and rules are asked afresh at each query.
 */
#include "CommandTable.h"

void CCommandTable::Add(uint32_t id, Action run, Rule enabled, Rule checked)
{
    m_Rows[id] = SRow{std::move(run), std::move(enabled), std::move(checked)};
}

std::vector<uint32_t> CCommandTable::Merge(CCommandTable&& other)
{
    std::vector<uint32_t> ids;
    for (auto& [id, row] : other.m_Rows) {
        m_Rows[id] = std::move(row);
        ids.push_back(id);
    }
    // Moving a row out leaves its id behind, so other would still claim commands it gave away.
    other.m_Rows.clear();
    return ids;
}

bool CCommandTable::Run(uint32_t id) const
{
    const auto it = m_Rows.find(id);
    if (it == m_Rows.end())
        return false;
    // A copy: the command may change the table while it runs.
    const Action run = it->second.run;
    if (run)
        run();
    // True even when the row's action is empty and nothing ran.
    return true;
}

int CCommandTable::Enabled(uint32_t id) const
{
    const auto it = m_Rows.find(id);
    if (it == m_Rows.end() || !it->second.enabled)
        return -1;
    // Called in place, not copied as in Run, so a rule must not remove or replace its own row.
    return it->second.enabled() ? 1 : 0;
}

int CCommandTable::Checked(uint32_t id) const
{
    const auto it = m_Rows.find(id);
    // An unknown id and a row without this rule both give -1.
    if (it == m_Rows.end() || !it->second.checked)
        return -1;
    return it->second.checked() ? 1 : 0;
}

std::vector<uint32_t> CCommandTable::Ids() const
{
    std::vector<uint32_t> ids;
    ids.reserve(m_Rows.size());
    for (const auto& [id, row] : m_Rows)
        ids.push_back(id);
    return ids;
}
