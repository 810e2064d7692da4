// The words the game's three programs share: the 16 text colours, the
// code page 437 box-drawing characters, the keys every screen knows, and
// the launch tokens with the refusal shown without them. Each is defined
// here once; combat, title and the launcher all use these names.
#pragma once

#include <string_view>

namespace console {

// The standard text colours by number, on a black background; numbers 8
// to 15 are the bright half.
namespace color {
inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kGreen = 2;
inline constexpr int kCyan = 3;
inline constexpr int kRed = 4;
inline constexpr int kMagenta = 5;
inline constexpr int kBrown = 6;
inline constexpr int kLightGrey = 7;
inline constexpr int kDarkGrey = 8;
inline constexpr int kLightBlue = 9;
inline constexpr int kLightGreen = 10;
inline constexpr int kLightCyan = 11;
inline constexpr int kLightRed = 12;
inline constexpr int kLightMagenta = 13;
inline constexpr int kYellow = 14;
inline constexpr int kBrightWhite = 15;
inline constexpr int kCount = 16;
}  // namespace color

// The double-line box characters by their code page 437 codes, named for
// the directions their lines go from the centre.
namespace box {
inline constexpr unsigned char kHorizontal = 205;  // ═
inline constexpr unsigned char kVertical = 186;    // ║
inline constexpr unsigned char kDownRight = 201;   // ╔ top-left corner
inline constexpr unsigned char kDownLeft = 187;    // ╗ top-right corner
inline constexpr unsigned char kUpRight = 200;     // ╚ bottom-left corner
inline constexpr unsigned char kUpLeft = 188;      // ╝ bottom-right corner
inline constexpr unsigned char kTeeDown = 203;     // ╦
inline constexpr unsigned char kTeeUp = 202;       // ╩
inline constexpr unsigned char kTeeRight = 204;    // ╠
inline constexpr unsigned char kTeeLeft = 185;     // ╣
inline constexpr unsigned char kCross = 206;       // ╬
}  // namespace box

// Keys as readKey returns them.
inline constexpr char kEnter = 13;
inline constexpr char kEsc = 27;

// The keys that move through a page, which have no character: readKey gives
// 0 for them, as for every such key, and only readKeyOrMove tells them apart.
// Their codes lie above every character, so no comparison with a character
// can take one for a letter.
namespace move {
inline constexpr int kUp = 0x100;
inline constexpr int kDown = 0x101;
inline constexpr int kPageUp = 0x102;
inline constexpr int kPageDown = 0x103;
inline constexpr int kHome = 0x104;
inline constexpr int kEnd = 0x105;
inline constexpr bool isMove(int key) { return key >= kUp && key <= kEnd; }
}  // namespace move

// Each program of the game runs only when the launcher starts it with its
// token as the whole command line.
namespace launch {
inline constexpr std::string_view kTitleToken = "/KV_TITLE";
inline constexpr std::string_view kCombatToken = "/KV_COMBAT";
inline constexpr std::string_view kRefusal = "PLEASE TYPE 'ZUVAV' TO BEGIN";
}  // namespace launch

}  // namespace console
