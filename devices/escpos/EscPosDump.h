// Reads an ESC/POS byte stream back into what a person sees on the paper:
// one entry per printed line, with its alignment and size, and markers for
// cuts and cash-drawer pulses.
//
// Line entries: "L|text", "C|text", "R|text" (left, centre, right); an
// enlarged line carries its magnification after the alignment, "C2|text"
// for double width and height, "L2x1|text" when they differ. Markers:
// "<cut partial>", "<cut full>", "<drawer pin 2 on 100ms off 100ms>", and
// "<ESC 0x..>" style entries for commands this reader does not know.
// Text is GBK on paper and UTF-8 here; bytes that are not GBK become '?'.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> DecodeEscPos(const std::string& bytes);

// GBK bytes to UTF-8; each byte that does not decode becomes '?'.
std::string GbkBytesToUtf8(const std::string& gbk);
