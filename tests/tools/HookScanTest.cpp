// The hook scan on small source fixtures: what it finds (hooks whose every body is empty or a
// constant, callbacks nothing sets) and what it must not be fooled by (overloads, unrelated
// functions of the same name, bodies out of line or over many lines, braces in strings and
// comments, classes inside functions, setters nobody calls, members of the same name in two
// classes), and the allow-list.
#include "HookScan.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace hookscan;

namespace
{

// "key signature kind" of every finding, sorted.
std::vector<std::string> Found(const std::vector<SourceFile>& files)
{
    std::vector<std::string> out;
    // A callback finding is written without a signature, so its expected line is just key and
    // kind.
    for (const Finding& f : Scan(files).findings)
        out.push_back(f.key + (f.kind == Kind::UnsetCallback ? "" : " " + f.signature) + " " + KindName(f.kind));
    // Sorted so that the expected lists don't depend on the order in which the scan meets files
    // and classes; they have to be written in sorted order too.
    std::sort(out.begin(), out.end());
    return out;
}

using Lines = std::vector<std::string>;

} // namespace

TEST(HookScan, FindsVirtualsWhoseEveryBodyIsEmptyOrAConstant)
{
    const std::vector<SourceFile> files = {
        {"env/Env.h", R"(
#pragma once
#include <QString>
class IEnv
{
public:
    virtual ~IEnv() = default;
    virtual void Ping() {}
    virtual bool Ready() const { return false; }
    virtual QString Title() { return QString(); }
    virtual int Limit() { return LIMIT_NONE; }
    virtual void Unused(int /*a*/, int b) { Q_UNUSED(b); }
    virtual void Silent(int a) { (void)a; return; }
    virtual int Count() { return m_n; }          // a value: work
    virtual int Twice() { return Count() * 2; }  // work
    virtual void Pure() = 0;
    virtual void Defined();
    virtual bool Later() const;
    int m_n = 0;
};
)"},
        {"env/Env.cpp", R"(
#include "Env.h"
// An out-of-line body over several lines, with comments and a string holding braces.
void IEnv::Defined()
{
    // nothing { here }
    /* nor } here */
}
bool IEnv::Later() const
{
    return
        false;
}
)"},
        {"app/FrameEnv.h", R"(
#include "env/Env.h"
class CFrameEnv : public IEnv
{
    void Pure() override {}
};
)"},
    };
    // Pure has no body in IEnv, but its only override is empty, so it is reported under the class
    // that declares the hook, not under CFrameEnv. Q_UNUSED, a cast to void and a bare return
    // still leave a body empty, while a default-constructed QString or a named constant such as
    // LIMIT_NONE counts as a constant. Count reads a member and Twice calls a function, so neither
    // is listed.
    EXPECT_EQ(Found(files), (Lines{"IEnv::Defined () empty virtual", "IEnv::Later () const constant virtual",
                                   "IEnv::Limit () constant virtual", "IEnv::Ping () empty virtual",
                                   "IEnv::Pure () empty virtual", "IEnv::Ready () const constant virtual",
                                   "IEnv::Silent (int) empty virtual", "IEnv::Title () constant virtual",
                                   "IEnv::Unused (int, int) empty virtual"}));
}

// An override builds a hook only when parameter types and constness match; parameter names play no
// part.
TEST(HookScan, AnOverrideWithWorkBuildsTheHookAndOnlyThatOverload)
{
    const std::vector<SourceFile> files = {
        {"views/Wnd.h", R"(
class CWnd
{
public:
    virtual void Draw(int a) {}
    virtual void Draw(int a, int b) {}
    virtual void Show(int a) {}
    virtual void Show(const QString& text) {}
    virtual void Same(int a) {}
    virtual void Same(int a) const {}
    virtual void Hidden() {}
};
)"},
        {"windows/Plot.h", R"(
#include "views/Wnd.h"
class CPlot : public CWnd
{
public:
    void Draw(int a, int b) override;
    void Show(const QString& name) override { m_s = name; }
    void Same(int a) const override { m_n = a; }
    void Hidden() override {}
    QString m_s;
    mutable int m_n;
};
)"},
        {"windows/Plot.cpp", R"(
#include "Plot.h"
void CPlot::Draw(int a, int b)
{
    m_n = a + b;
}
)"},
        // An unrelated class with a function of the same name builds nothing.
        {"desk/Other.h", R"(
class COther
{
public:
    void Draw(int a) { m_n = a; }
    virtual void Hidden() { m_n = 1; }
    int m_n;
};
)"},
    };
    // Four overloads drop out or stay by signature: Draw (int, int) has its work in Plot.cpp, Show
    // (const QString&) is overridden under another parameter name, and the const Same is
    // overridden with work, so only their (int) twins are left. Hidden stays because its override
    // is empty as well. COther does not derive from CWnd, so its working Draw and Hidden count for
    // nothing here.
    EXPECT_EQ(Found(files), (Lines{"CWnd::Draw (int) empty virtual", "CWnd::Hidden () empty virtual",
                                   "CWnd::Same (int) empty virtual", "CWnd::Show (int) empty virtual"}));
}

// The path from a base to its working override may pass a qualified base name, a template argument
// list, a second base class and a class local to a function. Losing any of these links would
// report a hook that is in fact built.
TEST(HookScan, OverridesCountThroughEveryLevelAndInsideFunctions)
{
    const std::vector<SourceFile> files = {
        {"a/Base.h", R"(
namespace zk {
class CBase
{
public:
    virtual int Size() { return 0; }
    virtual void Tick() {}
    virtual void Local() {}
    virtual int Kind() const { return 0; }
};
} // namespace zk
)"},
        {"a/Mid.h", R"(
#include "Base.h"
template <class T>
class CMid : public zk::CBase
{
    Q_OBJECT
public slots:
    void OnClick();
signals:
    void Clicked();
public:
    int Kind() const override { return 1; } // each class its own constant
};
)"},
        {"b/Leaf.h", R"(
#include "a/Mid.h"
struct SLeaf final : public CMid<int>, private QObject
{
    int Size() override;
};
)"},
        {"b/Leaf.cpp", R"(
#include "Leaf.h"
int SLeaf::Size()
{
    return sizeof(SLeaf) + m_extra;
}
)"},
        {"c/Use.cpp", R"(
#include "a/Base.h"
namespace {
void Run()
{
    struct CTicker : zk::CBase
    {
        void Tick() override { ++m_n; }
        int m_n = 0;
    };
    CTicker t;
}
}
)"},
    };
    // Size is built two levels down, by SLeaf through CMid<int>, with the body in another file.
    // Tick is built by the struct inside Run. Kind has only constant bodies, but 0 in CBase and 1
    // in CMid differ, so the call tells classes apart and is no finding. That leaves Local, whose
    // key carries the class name without the namespace zk.
    EXPECT_EQ(Found(files), (Lines{"CBase::Local () empty virtual"}));
}

TEST(HookScan, ReadsPastMacrosRawStringsAndDirectives)
{
    // The outer raw string needs the delimiter x because the fixture holds a raw string of its
    // own, whose end would otherwise close it early.
    const std::vector<SourceFile> files = {
        {"x/Tricky.h", R"x(
#define BODY { return 1; }
#define LONG_MACRO(a) \
    struct a { virtual void Gone() {} };
class CTricky
{
    Q_OBJECT
    Q_PROPERTY(int value READ Value)
public:
    static constexpr const char* kText = R"(} { ")";
    const char* m_p = "{ virtual void Fake() {} }";
    char m_c = '}';
    Q_INVOKABLE virtual void Invoked() {}
    [[nodiscard]] virtual bool Checked() const noexcept { return true; }
    virtual std::vector<std::pair<int, int>> Pairs() const { return {}; }
    virtual void Many(const std::map<int, int>& m,
                      int flags = 1 | 2) {
        Q_UNUSED(m);
        Q_UNUSED(flags);
    }
    uint32_t m_bits : 4;
    bool operator==(const CTricky& other) const;
};
)x"},
    };
    // Gone exists only in a macro's text, carried over by a line continuation, and Fake only in a
    // string, so neither may appear. The unbalanced braces in kText and m_c must not end the class
    // early, or the hooks after them would be lost. In the signature of Many the parameter names
    // and the default value are dropped and the space inside the template arguments goes:
    // std::map<int, int> becomes std::map<int,int>.
    EXPECT_EQ(Found(files), (Lines{"CTricky::Checked () const constant virtual", "CTricky::Invoked () empty virtual",
                                   "CTricky::Many (const std::map<int,int>&, int) empty virtual",
                                   "CTricky::Pairs () const constant virtual"}));
}

// A callback counts as set when a real value can reach it; nullptr, whether assigned or as
// initialiser, is no value, and neither is a comparison.
TEST(HookScan, FindsCallbacksNothingSets)
{
    const std::vector<SourceFile> files = {
        {"desk/Dlg.h", R"(
#include <functional>
using LabelFn = std::function<QString(int)>;
class CDlg
{
public:
    explicit CDlg(std::function<void()> done) : m_fnDone(std::move(done)) {}
    void SetProgress(std::function<void(int)> fn) { m_fnProgress = std::move(fn); }
    void SetSpare(std::function<void(int)> fn) { m_fnSpare = fn; }
    void Reset() { m_fnShow = nullptr; }
    std::function<void()> m_fnDone;
    std::function<void(const uint8_t*, int)> m_fnShow;          // cleared only
    std::function<bool()> m_fnNever, m_fnTold;                   // two on one line
    LabelFn m_fnLabel;                                           // through an alias
    std::function<void(int)> m_fnProgress;                       // by a setter that is called
    std::function<void(int)> m_fnSpare;                          // by a setter nobody calls
    std::function<int()> m_fnDefault = [] { return 1; };          // has its own value
    void (*m_pfnRaw)(int) = nullptr;                             // a pointer to a function
    std::vector<std::function<void()>> m_List;                   // not one callback
};
)"},
        {"app/Use.cpp", R"(
#include "desk/Dlg.h"
void Open(CDlg& dlg)
{
    dlg.m_fnTold = [] { return true; };
    dlg.SetProgress([](int) {});
    if (dlg.m_fnNever == nullptr) {}
}
)"},
    };
    // Of the two setters only SetProgress is called, from Use.cpp, so m_fnProgress is set and
    // m_fnSpare is not. The constructor's initialiser is enough for m_fnDone although nothing in
    // the fixture constructs a CDlg. m_fnTold and m_fnNever share a declaration but are judged
    // apart: one is assigned a lambda, the other only compared.
    EXPECT_EQ(Found(files), (Lines{"CDlg::m_fnLabel unset callback", "CDlg::m_fnNever unset callback",
                                   "CDlg::m_fnShow unset callback", "CDlg::m_fnSpare unset callback",
                                   "CDlg::m_pfnRaw unset callback"}));
}

TEST(HookScan, AMemberNameInTwoClassesIsSetOnlyWhereTheSetterSeesItsClass)
{
    // B.cpp includes both headers, so the includes alone would leave fnDone open between SA and
    // SB; the base class of SC settles it for SB. No file that assigns fnDone includes D.h, so
    // SD's member must stay unset although the name is assigned elsewhere.
    const std::vector<SourceFile> files = {
        {"desk/A.h", "struct SA { std::function<void()> fnDone; };\n"},
        {"windows/B.h", "struct SB { std::function<void()> fnDone; };\n"},
        {"app/UseA.cpp", "#include \"desk/A.h\"\nvoid F(SA& a) { a.fnDone = [] {}; }\n"},
        // Inside a member function an unqualified name is the member of that class.
        {"windows/B.cpp",
         "#include \"B.h\"\n#include \"desk/A.h\"\nstruct SC : SB { void Go() { fnDone = [] {}; } };\n"},
        {"windows/D.h", "struct SD { std::function<void()> fnDone; };\n"},
        // Aggregates initialised in order set the members their values reach.
        {"kernel/Queue.h", R"(
struct SBox {
    static int s_count;
    QString text;
    std::function<void(int)> answered;
    std::function<void(int)> closed;
    std::function<void(int)> never;
};
inline void Ask(std::vector<SBox>& boxes, std::function<void(int)> fn)
{
    boxes.push_back(SBox{QString("a"), std::move(fn)});
    SBox second = {QString(), nullptr, [](int) {}};
}
)"},
    };
    // The aggregate values are matched to the non-static members in order. In the first box text
    // takes the string and answered takes fn; in the second, answered gets nullptr, which does not
    // undo the first, and closed gets the lambda. No list reaches a fourth value, so never is
    // reported. Counting s_count as a member would shift each value by one and leave closed unset.
    EXPECT_EQ(Found(files), (Lines{"SBox::never unset callback", "SD::fnDone unset callback"}));
}

TEST(HookScan, AllowListNeedsAReasonAndReportsWhatIsNoLongerFound)
{
    const AllowList list = ParseAllowList(R"(# comment
IEnv::Ping      the frame has nothing to ping
IEnv::Gone      was built meanwhile
IEnv::Bare
NoColons        reason
IEnv::Ping      twice

[being built elsewhere]
IEnv::Title     another helper
)");
    // The three entries are Ping, Gone and Title; Bare, NoColons and the second Ping become errors
    // instead. An ASSERT, because the lines below index up to entries[2].
    ASSERT_EQ(list.entries.size(), 3u);
    EXPECT_FALSE(list.entries[0].temporary);
    // The first Ping line keeps its place and reason, and the padding between key and reason is
    // not part of the reason.
    EXPECT_EQ(list.entries[0].reason, "the frame has nothing to ping");
    // The bracketed heading marks the entry after it as temporary; the entries before it are not.
    EXPECT_TRUE(list.entries[2].temporary);
    EXPECT_EQ(list.errors.size(), 3u); // no reason, no Class::Name, twice

    ScanResult scan;
    // Only the key is filled in, so the check below has to match findings to entries by key alone.
    for (const char* key : {"IEnv::Ping", "IEnv::Title", "IEnv::Limit"}) {
        Finding f;
        f.key = key;
        scan.findings.push_back(f);
    }
    // Ping and Title are found and listed, and a temporary entry allows its finding like a lasting
    // one. Limit is found but not listed, so it is unallowed; Gone is listed but not found, so it
    // is stale.
    const Verdict v = Check(scan, list);
    ASSERT_EQ(v.unallowed.size(), 1u);
    EXPECT_EQ(v.unallowed[0].key, "IEnv::Limit");
    ASSERT_EQ(v.stale.size(), 1u);
    EXPECT_EQ(v.stale[0].key, "IEnv::Gone");
    EXPECT_FALSE(v.Passed());
}
