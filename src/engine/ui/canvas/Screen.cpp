/*
 * Stores the process-wide screen size after checking both sides, so a refused size throws with the
 * previous width and height intact.
 */
#include "engine/ui/canvas/Screen.h"

#include "engine/core/Error.h"

#include <string>

namespace tilehost::engine {

void Screen::SetSize(int width, int height)
{
    if (width < 1 || height < 1 || width > 32768 || height > 32768)
        throw Error("screen size " + std::to_string(width) + "x" + std::to_string(height) +
                    " is out of range (1 to 32768 pixels a side)");
    s_width = width;
    s_height = height;
}

} // namespace tilehost::engine
