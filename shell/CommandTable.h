// The frame's table of commands: for every command id what running it does and, for a command
// that decides them itself, whether it is enabled and whether it is checked. The frame builds its
// menus, tool bars and hot keys over the same ids and runs a command through this table; the
// subsystems' modules add their own rows (IFrameModule::RegisterCommands). A command without an
// enabled rule of its own is decided by the frame's command rules.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class CCommandTable
{
public:
    using Action = std::function<void()>;
    using Rule = std::function<bool()>;

    // Adds (or replaces) the command's row; an enabled or checked rule left empty is none.
    void Add(uint32_t id, Action run, Rule enabled = {}, Rule checked = {});
    // Takes other's rows in (replacing rows of the same ids); returns their ids.
    std::vector<uint32_t> Merge(CCommandTable&& other);
    void Remove(uint32_t id) { m_Rows.erase(id); }
    bool Contains(uint32_t id) const { return m_Rows.count(id) != 0; }
    // Runs the command; false when the table has no row for it.
    bool Run(uint32_t id) const;
    // The command's own rules: -1 when it has none, else 0 or 1.
    int Enabled(uint32_t id) const;
    int Checked(uint32_t id) const;
    // Every id, in increasing order.
    std::vector<uint32_t> Ids() const;

private:
    struct SRow {
        Action run;
        Rule enabled;
        Rule checked;
    };
    std::map<uint32_t, SRow> m_Rows;
};
