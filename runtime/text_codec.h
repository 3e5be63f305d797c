// Text codec: a String to file bytes and back. Writes one byte per unit, or UTF-16 little-endian
// behind a byte order mark; reads those two, UTF-16 big-endian and UTF-8 behind their marks, and
// anything else as one byte per unit.
//
// Use:
//   if (!SaveText(text, file)) ...        // one fwrite; false on a short write
//   String text = LoadText(file);         // the rest of the file, decoded
//
// The callers open and close the files; these routines neither flush nor close. Decoding never
// fails: every byte sequence is some text, and ill-formed UTF-8 yields whatever the decoding
// formulas give (see DecodeText). Nothing here validates or normalises the units.
#pragma once

#include "runtime/string.h"

#include <climits>
#include <cstdio>
#include <vector>

// The bytes a text is written as:
//   - every unit 0xFD or less: one byte per unit, no byte order mark (the empty text is no bytes);
//   - otherwise: 0xFF 0xFE, then each unit's low byte and high byte.
// A text that would take the one-byte form but starts with the units 0xEF 0xBB 0xBF takes the
// two-byte form instead, since its bytes would read back as a UTF-8 mark.
std::vector<unsigned char> EncodeText(String text);

// The text in n bytes:
//   - fewer than 3 bytes: one unit per byte, no mark detection;
//   - 0xFE 0xFF: UTF-16 big-endian pairs after the mark; a lone last byte is dropped;
//   - 0xFF 0xFE: UTF-16 little-endian, the same way;
//   - 0xEF 0xBB 0xBF: UTF-8 after the mark, decoded as described at decodeUtf8 in the .cpp;
//   - anything else: one unit per byte (Latin-1), the first three included.
String DecodeText(const unsigned char* bytes, int n);

// Writes EncodeText(text) with one fwrite; true when every byte was accepted.
bool SaveText(String text, FILE* file);

// Reads from the current position to the end of the file, or to maxBytes bytes when the file is
// longer, and decodes what it read. A read error ends the reading like the end of the file does.
String LoadText(FILE* file, int maxBytes = INT_MAX);
