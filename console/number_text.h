// The text form of the game's numbers: rounded half up to 7 significant
// digits, written plainly when that fits, else in exponent form.
#pragma once

#include <string>

namespace console {

// Digits with a leading "-" for negatives: 0, 250, -3, .5, 1.234568E+07.
// This is how numbers are stored in the hand-off files.
std::string fileForm(float x);

// The file form with a sign position in front ("-" or a blank) and one blank
// behind: 42 shows as " 42 ".
std::string screenForm(float x);

}  // namespace console
