/*
 * Supplies the default cluster settings and a lasting record that starts from them at its first
 * use.
 */
#include "ClusterParams.h"

TAGClusterParams TAGClusterParams::Defaults()
{
    // Red is the low byte, so the colours run blue, green, yellow, orange, red.
    return TAGClusterParams{{0xFF0000, 0x00FF00, 0x00FFFF, 0x00A5FF, 0x0000FF},
                            200,
                            {0xFF0000, 0x00FF00, 0x00FFFF, 0x00A5FF, 0x0000FF},
                            200,
                            {2, 10, 25, 100},
                            {40, 50, 60, 70},
                            200,
                            0};
}

TAGClusterParams& TAGClusterParams::Program()
{
    // Used only on the program's main thread.
    static TAGClusterParams record = Defaults();
    return record;
}
