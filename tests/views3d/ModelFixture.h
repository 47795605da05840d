// A plot model that counts its redraw requests, with its three axes linked both ways.
#pragma once

#include "views3d/3DGraphModel.h"
#include "views3d/3DScale.h"

#include <memory>

class CountingModel : public C3DGraphModel
{
public:
    CountingModel()
    {
        for (int a = 0; a < 3; ++a) {
            scales[a] = std::make_unique<C3DScale>(a);
            scales[a]->m_pOwner = this;
            m_pScales[a] = scales[a].get();
        }
    }
    void Invalidate() override { ++invalidated; }
    void UpdateLayout() override { ++layouts; }

    std::unique_ptr<C3DScale> scales[3];
    int invalidated = 0;
    int layouts = 0;
};
