// A scan of the program's sources for hooks left silently empty: virtual functions whose every body
// in the program is empty or returns a constant (nothing overrides them with work), and callback
// members (std::function) that no code of the program sets. An allow-list names those whose
// default is right, each with its reason.
//
// The scan reads the sources as tokens (comments, strings and preprocessor lines set aside); it
// knows classes, their bases, member declarations and bodies (inline and out of line), and matches
// an override to its base by name, parameter count and parameter types.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace hookscan {

struct SourceFile {
    std::string path; // relative to the scanned root, with '/'
    std::string text;
};

enum class Kind { EmptyVirtual, ConstantVirtual, UnsetCallback };

struct Finding {
    Kind kind = Kind::EmptyVirtual;
    std::string key;       // Class::Name (nested classes as Outer::Inner::Name)
    std::string signature; // parameter types as written, e.g. "(const QString&, int) const"
    std::string file;
    int line = 0;
    std::string detail;    // the bodies seen, or where the member is declared
};

struct ScanResult {
    std::vector<Finding> findings;  // sorted by key
    std::vector<std::string> notes; // what the parser could not read (file:line: text)
    // What was read: classes, member functions declared virtual (destructors aside), callback
    // members; and the "virtual" words in the sources outside destructors, to compare.
    int classes = 0, virtuals = 0, callbacks = 0, virtualWords = 0;
};

// The files of the program under root: every .h/.cpp outside tests/, bench/, tools/, build*/ and
// hidden folders.
std::vector<SourceFile> LoadProductSources(const std::filesystem::path& root);

ScanResult Scan(const std::vector<SourceFile>& files);

const char* KindName(Kind kind);

// The allow-list: one entry a line, "Class::Name  reason" (the reason is required). Lines after a
// line "[being built elsewhere]" are temporary entries (their reason may be the owner's name).
// '#' starts a comment line.
struct AllowEntry {
    std::string key;
    std::string reason;
    bool temporary = false;
    int line = 0;
};

struct AllowList {
    std::vector<AllowEntry> entries;
    std::vector<std::string> errors; // malformed lines, entries without a reason, repeated keys
};

AllowList ParseAllowList(const std::string& text);

struct Verdict {
    std::vector<Finding> unallowed;     // found and not on the list
    std::vector<AllowEntry> stale;      // on the list and not found any more
    bool Passed() const { return unallowed.empty() && stale.empty(); }
};

Verdict Check(const ScanResult& scan, const AllowList& allow);

} // namespace hookscan
