// zk_hookscan <source root> <allow-list>: lists the program's hooks left silently empty (virtual
// functions whose every body is empty or returns a constant, callback members nothing sets) and
// fails on any the allow-list does not name, and on a listed entry that is no longer found.
// --all lists every finding, allowed or not.
#include "HookScan.h"

#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

// Runs the scan as a command: the arguments are split into --all, accepted at any position, and
// two paths, the source root and the allow-list. The list is parsed and the sources are loaded,
// scanned and checked against it, then the report goes to standard output. The exit code is 2 when
// the run could not start (wrong argument count, unreadable list, no sources), 1 when the check
// fails and 0 when it passes.
int main(int argc, char** argv) {
    bool all = false;
    std::vector<std::string> args;
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--all") == 0)
            all = true;
        else
            args.push_back(argv[k]);
    }
    if (args.size() != 2) {
        std::cerr << "usage: zk_hookscan [--all] <source root> <allow-list>\n";
        return 2;
    }
    std::ifstream in(args[1], std::ios::binary);
    if (!in) {
        std::cerr << "cannot read the allow-list " << args[1] << "\n";
        return 2;
    }
    std::stringstream text;
    // An empty allow-list file inserts nothing here, so text.str() is empty and the run goes on
    // with no entries.
    text << in.rdbuf();
    const hookscan::AllowList allow = hookscan::ParseAllowList(text.str());
    const auto files = hookscan::LoadProductSources(args[0]);
    if (files.empty()) {
        std::cerr << "no sources under " << args[0] << "\n";
        return 2;
    }
    const hookscan::ScanResult scan = hookscan::Scan(files);
    const hookscan::Verdict verdict = hookscan::Check(scan, allow);
    auto print = [](const hookscan::Finding& f) {
        std::cout << "  " << f.key << " " << f.signature << "  [" << hookscan::KindName(f.kind) << "]  " << f.file
                  << ":" << f.line << "  (" << f.detail << ")\n";
    };
    std::cout << files.size() << " files, " << scan.classes << " classes, " << scan.virtuals << " of "
              << scan.virtualWords << " virtual functions read, " << scan.callbacks << " callback members; "
              << scan.findings.size() << " findings, " << allow.entries.size() << " allowed\n";
    if (all)
        for (const auto& f : scan.findings)
            print(f);
    // Notes are printed for the reader only; they do not enter the result below, while errors in
    // the allow-list do.
    for (const std::string& n : scan.notes)
        std::cout << "note: " << n << "\n";
    for (const std::string& e : allow.errors)
        std::cout << "allow-list: " << e << "\n";
    if (!verdict.unallowed.empty()) {
        std::cout << "Hooks left empty that the allow-list does not name (build the override or set the "
                     "callback, or list it with the reason its default is right):\n";
        for (const auto& f : verdict.unallowed)
            print(f);
    }
    if (!verdict.stale.empty()) {
        std::cout << "Allow-list entries no longer found (remove them):\n";
        for (const auto& e : verdict.stale)
            std::cout << "  line " << e.line << ": " << e.key << (e.temporary ? " (being built elsewhere)" : "")
                      << "\n";
    }
    // A malformed list fails the run even when every finding is allowed and no entry is stale.
    const bool ok = verdict.Passed() && allow.errors.empty();
    std::cout << (ok ? "No hook left silently empty\n" : "FAILED\n");
    return ok ? 0 : 1;
}
