// Font file checks: the table directory, the metric and character-map tables, the kerning tables
// and each glyph's outline, walked the way the rasteriser reads them, every read bounded by the
// file's size in 64-bit arithmetic.
#include "host/font_file_check.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Table sizes the rasteriser reads at fixed offsets.
constexpr uint64_t kHeadBytes = 54;         // up to indexToLocFormat at 50
constexpr uint64_t kHheaBytes = 36;         // up to numberOfHMetrics at 34
constexpr uint64_t kMaxpBytes = 6;          // up to numGlyphs at 4
constexpr uint64_t kGlyphHeaderBytes = 10;  // contour count and bounding box
// A composite glyph nests its parts; the rasteriser follows them by recursion, so the depth is
// bounded. Real fonts nest two or three levels.
constexpr int kMaxCompositeDepth = 8;
// The rasteriser gathers every point of a glyph, its parts' included, in one block: a bound on it
// keeps composites that repeat a large part many times from asking for gigabytes.
constexpr uint64_t kMaxGlyphVertices = uint64_t{1} << 16;
// Outline points are stored in 16 bits; a composite part's scaled and moved points must fit.
constexpr double kMaxCoordinate = 32767.0;
constexpr double kF2Dot14 = 16384.0;  // the fixed-point unit of a composite part's scale
// The rasteriser walks every pair-adjustment subtable of GPOS for each kerned pair drawn: fonts
// have a few dozen; a table with more would make every line of text slow, and is not used.
constexpr uint32_t kMaxPairSubtables = 1024;
// Pair-set offsets checked in all, across subtables: far above a real font's few thousand, and a
// bound on the work a crafted table can ask of the check.
constexpr int64_t kMaxPairSetsChecked = int64_t{1} << 20;

enum GlyphState : uint8_t { kUnchecked = 0, kGood = 1, kBad = 2, kChecking = 3 };

// Composite flags, as the rasteriser reads them.
constexpr uint16_t kArgsAreWords = 1;
constexpr uint16_t kArgsAreXyValues = 2;
constexpr uint16_t kHaveScale = 8;
constexpr uint16_t kMoreComponents = 0x20;
constexpr uint16_t kHaveXyScale = 0x40;
constexpr uint16_t kHaveTwoByTwo = 0x80;

// Simple-glyph point flags.
constexpr uint8_t kOnCurve = 1;
constexpr uint8_t kXShort = 2;
constexpr uint8_t kYShort = 4;
constexpr uint8_t kRepeat = 8;
constexpr uint8_t kXSameOrPositive = 16;
constexpr uint8_t kYSameOrPositive = 32;

// Bounded reads of big-endian numbers: every caller has checked fits() for the bytes first.
struct Bytes {
  const uint8_t* data;
  uint64_t size;

  bool fits(uint64_t offset, uint64_t length) const {
    return offset <= size && length <= size - offset;
  }
  uint16_t u16(uint64_t at) const { return static_cast<uint16_t>(data[at] << 8 | data[at + 1]); }
  int16_t s16(uint64_t at) const { return static_cast<int16_t>(u16(at)); }
  uint32_t u32(uint64_t at) const {
    return static_cast<uint32_t>(data[at]) << 24 | static_cast<uint32_t>(data[at + 1]) << 16 |
           static_cast<uint32_t>(data[at + 2]) << 8 | data[at + 3];
  }
  bool tagAt(uint64_t at, const char* tag) const { return std::memcmp(data + at, tag, 4) == 0; }
};

struct Table {
  uint32_t offset = 0;  // 0: absent (the rasteriser reads a table at offset 0 as absent too)
  uint32_t length = 0;
};

// The first directory entry with tag, as the rasteriser finds it; the directory has been checked
// to lie within the file.
bool findTable(const Bytes& b, uint32_t fontStart, const char* tag, Table* table) {
  *table = Table{};
  uint16_t count = b.u16(uint64_t{fontStart} + 4);
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t entry = uint64_t{fontStart} + 12 + 16 * uint64_t{i};
    if (!b.tagAt(entry, tag))
      continue;
    table->offset = b.u32(entry + 8);
    table->length = b.u32(entry + 12);
    if (table->offset == 0)
      return true;
    return b.fits(table->offset, table->length);
  }
  return true;
}

int largestPowerOfTwoLog(uint32_t n) {
  int log = 0;
  while ((uint32_t{2} << log) <= n)
    ++log;
  return log;
}

// The character-map subtable at at, as stbtt_FindGlyphIndex reads it.
const char* checkCharacterMap(const Bytes& b, uint64_t at) {
  if (!b.fits(at, 2))
    return "character map past the end of the file";
  uint16_t format = b.u16(at);
  switch (format) {
    case 0: {
      if (!b.fits(at, 6))
        return "character map past the end of the file";
      uint16_t length = b.u16(at + 2);
      if (length > 6 && !b.fits(at, length))
        return "character map past the end of the file";
      return nullptr;
    }
    case 6: {
      if (!b.fits(at, 10))
        return "character map past the end of the file";
      if (!b.fits(at + 10, 2 * uint64_t{b.u16(at + 8)}))
        return "character map past the end of the file";
      return nullptr;
    }
    case 4: {
      if (!b.fits(at, 14))
        return "character map past the end of the file";
      uint32_t segments = b.u16(at + 6) >> 1;
      if (segments == 0)
        return "character map without segments";
      if (!b.fits(at, 16 + 8 * uint64_t{segments}))
        return "character map past the end of the file";
      // The binary search steps by these fields; only their one correct set keeps it inside the
      // segment arrays.
      int log = largestPowerOfTwoLog(segments);
      uint32_t power = uint32_t{1} << log;
      if ((b.u16(at + 8) >> 1) != power || b.u16(at + 10) != log ||
          (b.u16(at + 12) >> 1) != segments - power) {
        return "character map with a wrong search header";
      }
      for (uint32_t item = 0; item < segments; ++item) {
        uint64_t end = b.u16(at + 14 + 2 * uint64_t{item});
        uint64_t start = b.u16(at + 16 + 2 * uint64_t{segments} + 2 * item);
        uint64_t rangeAt = at + 16 + 6 * uint64_t{segments} + 2 * item;
        uint16_t rangeOffset = b.u16(rangeAt);
        if (rangeOffset == 0 || start > end)
          continue;
        if (!b.fits(rangeAt + rangeOffset, 2 * (end - start) + 2))
          return "character map past the end of the file";
      }
      return nullptr;
    }
    case 12:
    case 13: {
      if (!b.fits(at, 16))
        return "character map past the end of the file";
      if (!b.fits(at + 16, 12 * uint64_t{b.u32(at + 12)}))
        return "character map past the end of the file";
      return nullptr;
    }
    default:
      return "no Unicode character map of a format this loader reads";
  }
}

bool kernTableFits(const Bytes& b, uint32_t kern) {
  if (kern == 0 || !b.fits(kern, 18))
    return false;
  return b.fits(uint64_t{kern} + 18, 6 * uint64_t{b.u16(uint64_t{kern} + 10)});
}

// The largest coverage index a coverage table gives, or -1 when it gives none; false when the
// table does not fit.
bool coverageFits(const Bytes& b, uint64_t at, int64_t* largestIndex) {
  *largestIndex = -1;
  if (!b.fits(at, 4))
    return b.fits(at, 2);
  uint16_t format = b.u16(at);
  uint16_t count = b.u16(at + 2);
  if (format == 1) {
    if (!b.fits(at + 4, 2 * uint64_t{count}))
      return false;
    *largestIndex = int64_t{count} - 1;
  } else if (format == 2) {
    if (!b.fits(at + 4, 6 * uint64_t{count}))
      return false;
    for (uint32_t i = 0; i < count; ++i) {
      uint64_t record = at + 4 + 6 * uint64_t{i};
      int64_t start = b.u16(record), end = b.u16(record + 2), first = b.u16(record + 4);
      if (start <= end)
        *largestIndex = std::max(*largestIndex, first + end - start);
    }
  }
  return true;
}

bool classDefinitionFits(const Bytes& b, uint64_t at) {
  if (!b.fits(at, 2))
    return false;
  uint16_t format = b.u16(at);
  if (format == 1)
    return b.fits(at, 6) && b.fits(at + 6, 2 * uint64_t{b.u16(at + 4)});
  if (format == 2)
    return b.fits(at, 4) && b.fits(at + 4, 6 * uint64_t{b.u16(at + 2)});
  return true;  // other formats are not read past their number
}

// One pair-positioning subtable, as far as the rasteriser's kerning lookup reads it. *budget is the
// number of pair sets that may still be checked.
bool pairSubtableFits(const Bytes& b, uint64_t table, int64_t* budget) {
  if (!b.fits(table, 8))
    return false;
  int64_t largestIndex;
  if (!coverageFits(b, table + b.u16(table + 2), &largestIndex))
    return false;
  uint16_t format = b.u16(table);
  bool kerningValues = b.u16(table + 4) == 4 && b.u16(table + 6) == 0;
  if (!kerningValues)
    return true;
  if (format == 1) {
    if (!b.fits(table, 10))
      return false;
    uint16_t pairSets = b.u16(table + 8);
    *budget -= largestIndex + 1;
    if (*budget < 0)
      return false;
    // The pair set's offset and its count are read before the index is compared with pairSets.
    for (int64_t i = 0; i <= largestIndex; ++i) {
      uint64_t offsetAt = table + 10 + 2 * static_cast<uint64_t>(i);
      if (!b.fits(offsetAt, 2))
        return false;
      uint64_t set = table + b.u16(offsetAt);
      if (!b.fits(set, 2))
        return false;
      if (i < pairSets && !b.fits(set + 2, 4 * uint64_t{b.u16(set)}))
        return false;
    }
    return true;
  }
  if (format == 2) {
    if (!b.fits(table, 16))
      return false;
    if (!classDefinitionFits(b, table + b.u16(table + 8)))
      return false;
    if (!classDefinitionFits(b, table + b.u16(table + 10)))
      return false;
    uint64_t records = uint64_t{b.u16(table + 12)} * b.u16(table + 14);
    return b.fits(table + 16, 2 * records);
  }
  return true;
}

bool gposTableFits(const Bytes& b, uint32_t gpos) {
  if (gpos == 0 || !b.fits(gpos, 10))
    return false;
  if (b.u16(gpos) != 1 || b.u16(uint64_t{gpos} + 2) != 0)
    return true;  // not read further
  uint64_t list = uint64_t{gpos} + b.u16(uint64_t{gpos} + 8);
  if (!b.fits(list, 2))
    return false;
  uint16_t lookups = b.u16(list);
  if (!b.fits(list + 2, 2 * uint64_t{lookups}))
    return false;
  uint32_t pairSubtables = 0;
  int64_t budget = kMaxPairSetsChecked;
  for (uint32_t i = 0; i < lookups; ++i) {
    uint64_t lookup = list + b.u16(list + 2 + 2 * uint64_t{i});
    if (!b.fits(lookup, 6))
      return false;
    constexpr uint16_t kPairAdjustment = 2;
    if (b.u16(lookup) != kPairAdjustment)
      continue;
    uint16_t subtables = b.u16(lookup + 4);
    if (!b.fits(lookup + 6, 2 * uint64_t{subtables}))
      return false;
    pairSubtables += subtables;
    if (pairSubtables > kMaxPairSubtables)
      return false;
    for (uint32_t s = 0; s < subtables; ++s) {
      if (!pairSubtableFits(b, lookup + b.u16(lookup + 6 + 2 * uint64_t{s}), &budget))
        return false;
    }
  }
  return true;
}

// The glyph's bytes in glyf, [*start, *limit), or false when it has none (an empty glyph).
bool glyphBytes(const Bytes& b, const FontFileCheck& check, int glyph, uint64_t* start,
                uint64_t* limit) {
  uint64_t g1, g2;
  if (check.longOffsets) {
    g1 = b.u32(check.loca + 4 * uint64_t(glyph));
    g2 = b.u32(check.loca + 4 * uint64_t(glyph) + 4);
  } else {
    g1 = 2 * uint64_t{b.u16(check.loca + 2 * uint64_t(glyph))};
    g2 = 2 * uint64_t{b.u16(check.loca + 2 * uint64_t(glyph) + 2)};
  }
  if (g1 == g2)
    return false;
  *start = check.glyf + g1;
  *limit = check.glyfEnd;
  if (g2 > g1)
    *limit = std::min<uint64_t>(*limit, check.glyf + g2);
  return true;
}

struct Outline {
  uint64_t vertices = 0;  // what the rasteriser allocates for it, at most
  double extent = 0;      // the largest absolute coordinate
};

bool checkSimpleGlyph(const Bytes& b, uint64_t start, uint64_t limit, int contours,
                      Outline* outline) {
  Bytes glyph{b.data, limit};
  uint64_t endPoints = start + kGlyphHeaderBytes;
  if (!glyph.fits(endPoints, 2 * uint64_t(contours) + 2))
    return false;
  uint64_t instructions = glyph.u16(endPoints + 2 * uint64_t(contours));
  uint64_t cursor = endPoints + 2 * uint64_t(contours) + 2 + instructions;
  uint32_t points = 1 + uint32_t{glyph.u16(endPoints + 2 * uint64_t(contours) - 2)};
  std::vector<uint8_t> flags(points);
  uint8_t flag = 0;
  uint8_t repeat = 0;
  for (uint32_t i = 0; i < points; ++i) {
    if (repeat == 0) {
      if (!glyph.fits(cursor, 1))
        return false;
      flag = glyph.data[cursor++];
      if (flag & kRepeat) {
        if (!glyph.fits(cursor, 1))
          return false;
        repeat = glyph.data[cursor++];
      }
    } else {
      --repeat;
    }
    flags[i] = flag;
  }
  // The coordinates, summed as the rasteriser sums them and kept in 16 bits as it keeps them.
  for (int axis = 0; axis < 2; ++axis) {
    uint8_t shortBit = axis == 0 ? kXShort : kYShort;
    uint8_t sameBit = axis == 0 ? kXSameOrPositive : kYSameOrPositive;
    int32_t value = 0;
    for (uint32_t i = 0; i < points; ++i) {
      if (flags[i] & shortBit) {
        if (!glyph.fits(cursor, 1))
          return false;
        int32_t delta = glyph.data[cursor++];
        value += (flags[i] & sameBit) ? delta : -delta;
      } else if (!(flags[i] & sameBit)) {
        if (!glyph.fits(cursor, 2))
          return false;
        value += glyph.s16(cursor);
        cursor += 2;
      }
      outline->extent =
          std::max(outline->extent, std::fabs(static_cast<double>(static_cast<int16_t>(value))));
    }
  }
  // A contour that starts off the curve looks at its next point: a last point starting a contour
  // off the curve would send the rasteriser one point past its block.
  uint32_t nextMove = 0;
  int contour = 0;
  for (uint32_t i = 0; i < points; ++i) {
    if (nextMove != i)
      continue;
    if (!(flags[i] & kOnCurve)) {
      if (i + 1 >= points)
        return false;
      if (flags[i + 1] & kOnCurve)
        ++i;
    }
    if (contour >= contours)
      return false;
    nextMove = 1 + uint32_t{glyph.u16(endPoints + 2 * uint64_t(contour))};
    ++contour;
  }
  outline->vertices = points + 2 * uint64_t(contours);
  return true;
}

bool checkGlyph(const Bytes& b, FontFileCheck* check, int glyph, int depth, Outline* outline);

bool checkCompositeGlyph(const Bytes& b, FontFileCheck* check, uint64_t start, uint64_t limit,
                         int depth, Outline* outline) {
  Bytes glyph{b.data, limit};
  uint64_t cursor = start + kGlyphHeaderBytes;
  uint16_t flags;
  do {
    if (!glyph.fits(cursor, 4))
      return false;
    flags = glyph.u16(cursor);
    int part = glyph.u16(cursor + 2);
    cursor += 4;
    // Parts placed by matching points are not read by the rasteriser, which then misreads the
    // rest of the glyph.
    if (!(flags & kArgsAreXyValues))
      return false;
    double dx, dy;
    if (flags & kArgsAreWords) {
      if (!glyph.fits(cursor, 4))
        return false;
      dx = glyph.s16(cursor);
      dy = glyph.s16(cursor + 2);
      cursor += 4;
    } else {
      if (!glyph.fits(cursor, 2))
        return false;
      dx = static_cast<int8_t>(glyph.data[cursor]);
      dy = static_cast<int8_t>(glyph.data[cursor + 1]);
      cursor += 2;
    }
    double a = 1, b2 = 0, c = 0, d = 1;
    if (flags & kHaveScale) {
      if (!glyph.fits(cursor, 2))
        return false;
      a = d = glyph.s16(cursor) / kF2Dot14;
      cursor += 2;
    } else if (flags & kHaveXyScale) {
      if (!glyph.fits(cursor, 4))
        return false;
      a = glyph.s16(cursor) / kF2Dot14;
      d = glyph.s16(cursor + 2) / kF2Dot14;
      cursor += 4;
    } else if (flags & kHaveTwoByTwo) {
      if (!glyph.fits(cursor, 8))
        return false;
      a = glyph.s16(cursor) / kF2Dot14;
      b2 = glyph.s16(cursor + 2) / kF2Dot14;
      c = glyph.s16(cursor + 4) / kF2Dot14;
      d = glyph.s16(cursor + 6) / kF2Dot14;
      cursor += 8;
    }
    // A part outside the font is drawn as nothing by the rasteriser.
    if (part >= static_cast<int>(check->numGlyphs))
      continue;
    Outline inner;
    if (!checkGlyph(b, check, part, depth + 1, &inner))
      return false;
    double m = std::sqrt(a * a + b2 * b2);
    double n = std::sqrt(c * c + d * d);
    double x = m * ((std::fabs(a) + std::fabs(c)) * inner.extent + std::fabs(dx));
    double y = n * ((std::fabs(b2) + std::fabs(d)) * inner.extent + std::fabs(dy));
    if (!(x <= kMaxCoordinate && y <= kMaxCoordinate))
      return false;
    outline->extent = std::max({outline->extent, std::ceil(x), std::ceil(y)});
    outline->vertices += inner.vertices;
    if (outline->vertices > kMaxGlyphVertices)
      return false;
  } while (flags & kMoreComponents);
  return true;
}

bool checkGlyph(const Bytes& b, FontFileCheck* check, int glyph, int depth, Outline* outline) {
  *outline = Outline{};
  uint8_t& state = check->glyphState[glyph];
  if (state == kGood) {
    outline->extent = check->glyphExtent[glyph];
    outline->vertices = check->glyphVertices[glyph];
    return true;
  }
  if (state == kBad || state == kChecking)
    return false;  // kChecking: a part containing itself
  if (depth > kMaxCompositeDepth)
    return false;
  uint64_t start, limit;
  if (!glyphBytes(b, *check, glyph, &start, &limit)) {
    state = kGood;
    check->glyphExtent[glyph] = 0;
    check->glyphVertices[glyph] = 0;
    return true;
  }
  state = kChecking;
  bool good = false;
  if (start < limit && Bytes{b.data, limit}.fits(start, kGlyphHeaderBytes)) {
    int contours = b.s16(start);
    if (contours > 0) {
      good = checkSimpleGlyph(b, start, limit, contours, outline);
    } else if (contours < 0) {
      good = checkCompositeGlyph(b, check, start, limit, depth, outline);
    } else {
      good = true;
    }
  }
  state = good ? kGood : kBad;
  if (good) {
    check->glyphExtent[glyph] = static_cast<uint16_t>(std::min(outline->extent, kMaxCoordinate));
    check->glyphVertices[glyph] = static_cast<uint32_t>(outline->vertices);
  }
  return good;
}

}  // namespace

bool CheckFontFile(const uint8_t* bytes, size_t size, FontFileCheck* check) {
  *check = FontFileCheck{};
  Bytes b{bytes, size};
  auto refuse = [check](const char* reason) {
    check->reason = reason;
    return false;
  };
  if (!b.fits(0, 12))
    return refuse("too short for a font");
  uint32_t fontStart = 0;
  if (b.tagAt(0, "ttcf")) {
    // A collection: its first font.
    if (!b.fits(0, 16) || b.u32(8) == 0)
      return refuse("empty font collection");
    fontStart = b.u32(12);
    if (!b.fits(fontStart, 12))
      return refuse("font collection entry past the end of the file");
  }
  uint16_t tableCount = b.u16(uint64_t{fontStart} + 4);
  if (!b.fits(uint64_t{fontStart} + 12, 16 * uint64_t{tableCount}))
    return refuse("table directory past the end of the file");
  check->fontStart = fontStart;

  Table cmap, head, hhea, hmtx, maxp, loca, glyf, kern, gpos, cff;
  struct Wanted {
    const char* tag;
    Table* table;
  };
  const Wanted wanted[] = {{"cmap", &cmap}, {"head", &head}, {"hhea", &hhea}, {"hmtx", &hmtx},
                           {"maxp", &maxp}, {"loca", &loca}, {"glyf", &glyf}, {"kern", &kern},
                           {"GPOS", &gpos}, {"CFF ", &cff}};
  for (const Wanted& w : wanted) {
    if (!findTable(b, fontStart, w.tag, w.table))
      return refuse("table past the end of the file");
  }
  if (glyf.offset == 0) {
    return refuse(cff.offset != 0 ? "CFF outlines, which this loader does not read"
                                  : "not a TrueType or OpenType font");
  }
  if (cmap.offset == 0 || head.offset == 0 || hhea.offset == 0 || hmtx.offset == 0 ||
      maxp.offset == 0 || loca.offset == 0) {
    return refuse("a required table is missing");
  }
  if (head.length < kHeadBytes || hhea.length < kHheaBytes || maxp.length < kMaxpBytes)
    return refuse("a required table is too short");

  uint16_t locFormat = b.u16(uint64_t{head.offset} + 50);
  if (locFormat > 1)
    return refuse("unknown glyph location format");
  uint32_t glyphs = b.u16(uint64_t{maxp.offset} + 4);
  if (glyphs == 0)
    return refuse("no glyphs");
  int ascent = b.s16(uint64_t{hhea.offset} + 4);
  int descent = b.s16(uint64_t{hhea.offset} + 6);
  if (ascent - descent <= 0)
    return refuse("no line height");
  uint32_t longMetrics = b.u16(uint64_t{hhea.offset} + 34);
  if (longMetrics == 0)
    return refuse("no horizontal metrics");
  uint64_t metricBytes = longMetrics <= glyphs
                             ? 4 * uint64_t{longMetrics} + 2 * (glyphs - longMetrics)
                             : 4 * uint64_t{glyphs};
  if (hmtx.length < metricBytes)
    return refuse("horizontal metrics past their table");
  uint64_t locaBytes = (uint64_t{glyphs} + 1) * (locFormat == 1 ? 4 : 2);
  if (loca.length < locaBytes)
    return refuse("glyph locations past their table");

  // The character map the rasteriser picks: the last Unicode one listed.
  if (cmap.length < 4)
    return refuse("a required table is too short");
  uint16_t maps = b.u16(uint64_t{cmap.offset} + 2);
  if (cmap.length < 4 + 8 * uint64_t{maps})
    return refuse("character map list past its table");
  uint64_t chosen = 0;
  for (uint32_t i = 0; i < maps; ++i) {
    uint64_t record = uint64_t{cmap.offset} + 4 + 8 * uint64_t{i};
    uint16_t platform = b.u16(record);
    uint16_t encoding = b.u16(record + 2);
    constexpr uint16_t kUnicodePlatform = 0, kMicrosoftPlatform = 3;
    constexpr uint16_t kMicrosoftBmp = 1, kMicrosoftFull = 10;
    bool unicode =
        platform == kUnicodePlatform || (platform == kMicrosoftPlatform &&
                                         (encoding == kMicrosoftBmp || encoding == kMicrosoftFull));
    if (unicode)
      chosen = uint64_t{cmap.offset} + b.u32(record + 4);
  }
  if (chosen == 0)
    return refuse("no Unicode character map");
  if (const char* why = checkCharacterMap(b, chosen))
    return refuse(why);

  check->numGlyphs = glyphs;
  check->glyf = glyf.offset;
  check->glyfEnd = glyf.offset + glyf.length;
  check->loca = loca.offset;
  check->longOffsets = locFormat == 1;
  check->kernUsable = kernTableFits(b, kern.offset);
  check->gposUsable = gposTableFits(b, gpos.offset);
  check->glyphState.assign(glyphs, kUnchecked);
  check->glyphExtent.assign(glyphs, 0);
  check->glyphVertices.assign(glyphs, 0);
  return true;
}

int CheckedGlyphIndex(const FontFileCheck& check, int glyph) {
  return glyph >= 0 && static_cast<uint32_t>(glyph) < check.numGlyphs ? glyph : 0;
}

bool CheckGlyphOutline(const uint8_t* bytes, size_t size, FontFileCheck* check, int glyph) {
  if (glyph < 0 || static_cast<uint32_t>(glyph) >= check->numGlyphs)
    return false;
  Outline outline;
  return checkGlyph(Bytes{bytes, size}, check, glyph, 0, &outline);
}
