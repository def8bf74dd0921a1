// The text-art language the demo game's pictures are written in. A script
// is a list of lines, one drawing command each, on an 8-bit canvas whose
// colours are palette numbers:
//
//   size W H                      the canvas (first), filled with 0
//   fill C                        the whole canvas
//   rect X Y W H C                a filled rectangle
//   frame X Y W H C [T]           its outline, T dots thick
//   vgrad X Y W H C0 C1           a ramp of palette numbers C0..C1, top to
//   hgrad X Y W H C0 C1           bottom (vgrad) or left to right (hgrad)
//   disc CX CY R C                a filled circle
//   ring CX CY R C [T]            a circle outline
//   ellipse CX CY RX RY C         a filled ellipse
//   line X0 Y0 X1 Y1 C [T]        a line
//   checker X Y W H S C0 C1       squares of S dots
//   noise SEED X Y W H C0 C1      every dot a random colour of C0..C1
//   dots SEED N X Y W H C0 C1     N random dots
//   recolor X Y W H FROM TO       colour FROM becomes TO
//   copy SX SY W H DX DY [mirror] [keyed]   a copy (flipped; without colour 0)
//   text X Y SCALE C WORDS...     lettering in the 5x7 block font
//   key CH C                      in art rows, character CH is colour C
//   art X Y [SCALE]               the rows up to "end" are text-art; '.'
//                                 and ' ' leave the canvas as it is
//
// '#' starts a comment. Random colours come from the game's own generator
// rule, so a script always draws the same picture.
#pragma once

#include "MediaWriters.h"

#include <string>

namespace ulv::tool {

// Runs a script. On failure `error` names the line and the fault.
bool RunArtScript(const std::string& text, IndexedPicture& out, std::string& error);

}  // namespace ulv::tool
