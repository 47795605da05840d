/*
 * Computes the scale and starting turn of a preview scene and maps scheme coordinates in
 * millimetres to points in it. Setup has to run first, since ScenePoint relies on the shell
 * length, scene radius and dome radii it derives. A cylinder lies along z with its centre at the
 * origin, and a sphere has radius 1. ScrollAngle stands apart and uses no scene state.
 */
#include "VolumeScene.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;
}

void CVolumeScene::Setup(int32_t type, bool vertical, int32_t d1, int32_t d2, int32_t d3, int32_t arcLeft,
                         int32_t arcRight, int32_t depthLeft, int32_t depthRight, int32_t imageSize)
{
    m_nType = type;
    m_bVertical = vertical;
    m_nD1 = d1;
    m_nD2 = d2;
    m_nD3 = d3;
    m_nArcLeft = arcLeft;
    m_nArcRight = arcRight;
    m_fSceneSize = float(std::sqrt(double(d1) * d1 + double(d2) * d2 + double(d3) * d3)) + 1;
    m_fRotX = m_fRotY = m_fRotZ = 0;
    m_nAngleV = m_nAngleH = 0;
    m_fDepthLeft = m_fDepthRight = m_fSphereLeft = m_fSphereRight = 0;
    m_dOrtho = 1;
    if (type == SCENE_CYLINDER) {
        m_dBallRadius = imageSize / 250.0;
        const double R = d3;
        m_dShell = double(d1) - 2.0 * (double(arcLeft) + arcRight);
        // k is the shell's length over its diameter, and Rs follows from Ls so that the proportion
        // is kept. A shell of 2000 with R = 1000 gives k = 1, Ls = 1.7 and Rs = 0.85.
        const double k = R > 0 ? m_dShell / R / 2 : 0;
        if (k > 0) {
            m_fSceneSize = std::fabs(10.0f - 1.0f / float(k * k * k) - 0.5f) / 5.0f;
            m_dSceneRadius = m_fSceneSize / k / 2;
        } else {
            // No shell: a unit scene, the heads drawn on a shell of no length.
            m_fSceneSize = 1;
            m_dSceneRadius = 0.5;
        }
        const double Rs = m_dSceneRadius;
        auto head = [&](int32_t depth, float& d, float& rho) {
            if (depth == 0 || R <= 0)
                return;
            d = float(depth * Rs / R);
            // The radius of the sphere through the rim and the tip, equal to (Rs² + d²) / 2d. With
            // Rs = 0.85, d = 0.425 gives 1.0625.
            rho = float(Rs / std::sin(2 * std::atan2(Rs, double(d))));
        };
        head(depthLeft, m_fDepthLeft, m_fSphereLeft);
        head(depthRight, m_fDepthRight, m_fSphereRight);
        m_dOrtho = std::max({m_fSceneSize / 2.0 + m_fDepthLeft + 0.1, m_fSceneSize / 2.0 + m_fDepthRight + 0.1, 2 * Rs});
        if (!vertical) {
            m_fRotY = 90;
            m_fRotZ = -90;
        } else {
            // This turn points +z down, and ScenePoint mirrors x on a vertical vessel, so x = 0
            // ends up at the bottom.
            m_fRotX = 90;
            m_fRotZ = 180;
        }
    } else if (type == SCENE_SPHERE) {
        m_dBallRadius = imageSize / 250.0;
        m_fRotX = -90;
        m_fRotZ = -90;
    } else {
        m_dBallRadius = m_fSceneSize / 100.0;
        m_fRotX = -70;
        m_nAngleV = 20;
    }
}

CVolumeScene::SPoint CVolumeScene::ScenePoint(double x, double y, double z) const
{
    if (m_nType == SCENE_SPHERE) {
        const double R = std::max(m_nD1, 1);
        const double s = std::sin(y / R), c = std::sqrt(1 - std::min(s * s, 1.0));
        return {std::cos(x / R) * c, std::sin(x / R) * c, s};
    }
    if (m_nType != SCENE_CYLINDER)
        return {x, y, z};
    const double R = std::max(m_nD3, 1), Ls = m_fSceneSize, Rs = m_dSceneRadius, shell = m_dShell;
    const double a = m_bVertical ? shell - x : x;
    double r = Rs, zc = 0, f = 0;
    auto dome = [&](float d, float rho) {
        if (d <= 0 || rho <= 0)
            return;
        // r comes in as the share of the arc from tip to rim and becomes the same share of the
        // dome's angle. On a hemisphere with rho = 0.85, r = 0.425 gives 45 degrees, so r and the
        // height f both become about 0.601.
        const double theta = std::asin(std::min(Rs / rho, 1.0)) * r / Rs;
        r = rho * std::sin(theta);
        f = d - (rho - std::sqrt(std::max(double(rho) * rho - r * r, 0.0)));
    };
    if (m_nArcLeft != 0 && a < 0) {
        // The distance from the axis falls evenly from Rs at the shell's end to 0 at a =
        // -m_nArcLeft.
        r = (m_nArcLeft + a) * Rs / m_nArcLeft;
        dome(m_fDepthLeft, m_fSphereLeft);
        zc = -Ls / 2 - f;
    } else if (m_nArcRight != 0 && a > shell) {
        r = (shell + m_nArcRight - a) * Rs / m_nArcRight;
        dome(m_fDepthRight, m_fSphereRight);
        zc = Ls / 2 + f;
    } else {
        zc = shell != 0 ? (a / shell - 0.5) * Ls : 0;
    }
    return {std::cos(y / R) * r, -std::sin(y / R) * r, zc};
}

int CVolumeScene::ScrollAngle(int code, int angle, int thumb)
{
    switch (code) {
    // Angles run from 0 to 360 with both ends allowed, and steps wrap: a page up from 5 gives 355.
    case SB_LINEUP: return angle <= 0 ? 360 : angle - 1;
    case SB_LINEDOWN: return angle >= 360 ? 0 : angle + 1;
    case SB_PAGEUP: return angle <= 10 ? angle + 350 : angle - 10;
    case SB_PAGEDOWN: return angle >= 350 ? angle - 350 : angle + 10;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return thumb;
    default: return angle;
    }
}
