// Conversion of dialog units to pixels for the 8-point "MS Shell Dlg" font
// our templates use. Its average character cell is 6 x 13 pixels; a
// horizontal dialog unit is a quarter of the width, a vertical one an eighth
// of the height.
#pragma once

constexpr int kDialogBaseUnitX = 6;
constexpr int kDialogBaseUnitY = 13;

constexpr int DialogUnitsToPixelsX(int x) { return x * kDialogBaseUnitX / 4; }
constexpr int DialogUnitsToPixelsY(int y) { return y * kDialogBaseUnitY / 8; }
