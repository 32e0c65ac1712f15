// An icon resource as the RGBA pixels a toolkit image takes. No toolkit
// here.
#pragma once

#include <vector>

#include "w16res.h"

namespace w16::fltk {

// Row by row, four bytes a pixel. A blank, a key the palette lacks, and the
// part of a row past its end are transparent (all four bytes 0). Empty for
// an icon without size or rows.
inline std::vector<unsigned char> IconPixels(const ICONRES16& icon) {
  std::vector<unsigned char> px;
  if (icon.width <= 0 || icon.height <= 0 || !icon.rows) return px;
  px.assign(static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height) * 4, 0);
  for (int y = 0; y < icon.height; ++y) {
    const char* row = icon.rows[y];
    for (int x = 0; row && x < icon.width && row[x]; ++x) {
      if (row[x] == ' ') continue;
      for (int k = 0; k < icon.colors; ++k) {
        if (icon.palette[k].key != row[x]) continue;
        unsigned char* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(icon.width) + static_cast<size_t>(x)) * 4];
        COLORREF c = icon.palette[k].color;
        p[0] = GetRValue(c);
        p[1] = GetGValue(c);
        p[2] = GetBValue(c);
        p[3] = 255;
        break;
      }
    }
  }
  return px;
}

}  // namespace w16::fltk
