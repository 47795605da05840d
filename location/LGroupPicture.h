// CLGroupPicture: the picture of the tested object (location type 7). It locates nothing: it
// shows a background picture (or, in the 3-D subsystem, a mesh) with the sensors on it, and its
// sections (zones of coordinate groups linked to it) light up when those zones reach their alarm
// counts. The set-up record's cut-off zone holds the picture's background colour.
#pragma once

#include "LGroup.h"

class CLGroupPicture : public CLGroup
{
public:
    // variant non-zero: a 2-D picture; 0: a 3-D picture.
    CLGroupPicture(CLocEnv& env, const QString& name, int number, int variant);

    int UpdateMaxChan(uint32_t channels) override;
    int ProcessNewData(uint32_t block, int final, int fromOscillograms) override;
    int ComputeOSCData(uint32_t, TAG_EV_DATA_OUT*) override { return 0; }
    int Restart(int resetMap, int resetAmplitude) override;
    int Is2D() const { return m_nVariant != 0; }

private:
    int m_nVariant = 0;
};
