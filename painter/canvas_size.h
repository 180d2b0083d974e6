// The size of the canvas the painter opens and every host keeps: one place
// for it, shared by the painter and the screens.
#pragma once

inline constexpr int canvasWidth = 640;
inline constexpr int canvasHeight = 480;

inline constexpr bool isOnCanvas(int column, int row) {
    return column >= 0 && column < canvasWidth && row >= 0 && row < canvasHeight;
}
