// ICalibrSurface: the calibration window as the calibration engine uses it: its storages and state
// (CCalibrStore), its title, and the refresh of what it shows. The program gives the engine a
// CCalibrWndSurface over its CCalibrWnd; headless runs and tests a CCalibrStoreSurface over a bare
// store. The engine calls it under its own data lock.
#pragma once

#include "CalibrStore.h"

#include "platform/Win.h"

#include <QString>

#include <functional>

class CCalibrWnd;

class ICalibrSurface
{
public:
    virtual ~ICalibrSurface() = default;

    // Runs fn on the window's thread and returns when it has run.
    virtual void Call(const std::function<void()>& fn) = 0;
    virtual CCalibrStore& Store() = 0;
    virtual BOOL PrepareStorages(uint32_t n, const uint32_t* map, const TAGCalibrParams& params,
                                 const std::vector<uint32_t>& participants) = 0;
    virtual BOOL ResetForRun() = 0;
    virtual void SetCalibrState(int32_t subState, uint32_t modeWord, int32_t view, int32_t flag) = 0;
    virtual BOOL AddPack(TAG_EV_DATA_OUT* hits, uint32_t count) = 0;
    virtual void Refresh(BOOL rebuild) = 0;
    virtual void DisableEditButtons() = 0;
    virtual void SetTitle(const QString& title) = 0;
    virtual QString Title() const = 0;
    // The share of the running stage done, in percent, shown in the window; -1 hides it.
    virtual void SetProgress(int /*percent*/) {}
};

// The engine's surface over a bare store (no widgets).
class CCalibrStoreSurface : public ICalibrSurface
{
public:
    explicit CCalibrStoreSurface(CCalibrStore& store) : m_Store(store) {}
    void Call(const std::function<void()>& fn) override { fn(); }
    CCalibrStore& Store() override { return m_Store; }
    BOOL PrepareStorages(uint32_t n, const uint32_t* map, const TAGCalibrParams& params,
                         const std::vector<uint32_t>& participants) override
    {
        return m_Store.PrepareStorages(n, map, params, participants);
    }
    BOOL ResetForRun() override
    {
        m_Store.ResetData();
        return TRUE;
    }
    void SetCalibrState(int32_t subState, uint32_t modeWord, int32_t view, int32_t flag) override
    {
        m_Store.SetCalibrState(subState, modeWord, view, flag);
    }
    BOOL AddPack(TAG_EV_DATA_OUT* hits, uint32_t count) override { return m_Store.AddPack(hits, count); }
    void Refresh(BOOL) override {}
    void DisableEditButtons() override {}
    void SetTitle(const QString& title) override { m_strTitle = title; }
    QString Title() const override { return m_strTitle; }

private:
    CCalibrStore& m_Store;
    QString m_strTitle;
};

// The engine's surface over the calibration window.
class CCalibrWndSurface : public ICalibrSurface
{
public:
    explicit CCalibrWndSurface(CCalibrWnd& wnd) : m_Wnd(wnd) {}
    void Call(const std::function<void()>& fn) override;
    CCalibrStore& Store() override;
    BOOL PrepareStorages(uint32_t n, const uint32_t* map, const TAGCalibrParams& params,
                         const std::vector<uint32_t>& participants) override;
    BOOL ResetForRun() override;
    void SetCalibrState(int32_t subState, uint32_t modeWord, int32_t view, int32_t flag) override;
    BOOL AddPack(TAG_EV_DATA_OUT* hits, uint32_t count) override;
    void Refresh(BOOL rebuild) override;
    void DisableEditButtons() override;
    void SetTitle(const QString& title) override;
    void SetProgress(int percent) override;
    QString Title() const override;

private:
    CCalibrWnd& m_Wnd;
};
