// The scene of the volumetric scheme's three-dimensional preview, without a window: the scale of the
// scene (a box in millimetres, a unit sphere, or a cylindrical shell of scene units with flat or
// domed heads), the sensor balls' radius, the initial turn of the picture, the scene point of a
// sensor from its scheme coordinates, and the angles of the two scroll bars that turn it.
#pragma once

#include <cstdint>

class CVolumeScene
{
public:
    enum : int32_t { SCENE_CYLINDER = 2, SCENE_SPHERE = 3, SCENE_VOLUME = 5 };
    // Scroll-bar codes, as the platform numbers them.
    enum : int {
        SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5,
        SB_ENDSCROLL = 8,
    };

    struct SPoint {
        double x, y, z;
    };

    // The scale of the scene from the scheme (dimensions in mm: box length, width and height; the
    // sphere's radius three times; the cylinder's unrolled length, 0 and its radius), the heads of a
    // cylinder (meridian arcs and depths) and the sensor image size. A cylinder without a shell
    // (or radius) gets a unit scene instead of dividing by zero.
    void Setup(int32_t type, bool vertical, int32_t d1, int32_t d2, int32_t d3, int32_t arcLeft, int32_t arcRight,
               int32_t depthLeft, int32_t depthRight, int32_t imageSize);
    // The scene point of a sensor at scheme coordinates (x, y, z) mm.
    SPoint ScenePoint(double x, double y, double z) const;
    // A scroll bar's angle after the code (thumb: the thumb's position).
    static int ScrollAngle(int code, int angle, int thumb);

    int32_t m_nType = SCENE_VOLUME;
    bool m_bVertical = false;
    int32_t m_nD1 = 0, m_nD2 = 0, m_nD3 = 0;
    int32_t m_nArcLeft = 0, m_nArcRight = 0;
    double m_dShell = 0;     // cylinder: shell length, mm
    float m_fSceneSize = 1;  // box: the diagonal + 1 (mm); cylinder: Ls, the shell's length in scene units
    double m_dBallRadius = 0;
    double m_dOrtho = 1;     // cylinder: the orthographic half-size
    double m_dSceneRadius = 0; // cylinder: Rs
    float m_fDepthLeft = 0, m_fDepthRight = 0;   // cylinder: the heads' depths in scene units
    float m_fSphereLeft = 0, m_fSphereRight = 0; // their domes' sphere radii (0 flat)
    float m_fRotX = 0, m_fRotY = 0, m_fRotZ = 0;
    int m_nAngleV = 0, m_nAngleH = 0;
};
