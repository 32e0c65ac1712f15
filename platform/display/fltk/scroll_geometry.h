// Where the parts of a vertical scroll bar lie, from its size and the
// model's range and position: two square arrow buttons, the trough between
// them and a square thumb. No toolkit here, so the arithmetic can be tested.
#pragma once

#include <algorithm>

namespace w16::fltk {

enum class ScrollPart { Nowhere, LineUp, PageUp, Thumb, PageDown, LineDown };

struct ScrollGeometry {
  int length = 0;   // along the bar, in pixels
  int breadth = 0;  // across it: the arrows and the thumb are this long
  int min = 0, max = 0, pos = 0;

  // A range with no room to move draws as a disabled bar and takes no clicks.
  bool Enabled() const { return max != min; }

  // The arrows share a bar too short for two full buttons.
  int Arrow() const { return std::max(0, std::min(breadth, length / 2)); }
  int TroughStart() const { return Arrow(); }
  int TroughLength() const { return std::max(0, length - 2 * Arrow()); }
  // No thumb when it would not fit in the trough, or the bar is disabled.
  int Thumb() const { return Enabled() && TroughLength() > breadth ? breadth : 0; }
  int Travel() const { return TroughLength() - Thumb(); }

  int Lo() const { return std::min(min, max); }
  int Hi() const { return std::max(min, max); }

  // Offset of the thumb's top edge for position `p`, rounded to the nearest
  // pixel.
  int ThumbTopFor(int p) const {
    int span = Hi() - Lo();
    if (span <= 0 || Thumb() == 0) return TroughStart();
    int at = std::clamp(p, Lo(), Hi()) - Lo();
    return TroughStart() + (at * Travel() + span / 2) / span;
  }
  int ThumbTop() const { return ThumbTopFor(pos); }

  // The position whose thumb top lies nearest to `top`, within the range.
  int PosForThumbTop(int top) const {
    int span = Hi() - Lo();
    if (span <= 0 || Travel() <= 0) return Lo();
    int off = std::clamp(top - TroughStart(), 0, Travel());
    return Lo() + (off * span + Travel() / 2) / Travel();
  }

  // The part under offset `at` along the bar.
  ScrollPart Hit(int at) const {
    if (at < 0 || at >= length || !Enabled()) return ScrollPart::Nowhere;
    if (at < Arrow()) return ScrollPart::LineUp;
    if (at >= length - Arrow()) return ScrollPart::LineDown;
    if (Thumb() == 0) return ScrollPart::Nowhere;
    int top = ThumbTop();
    if (at < top) return ScrollPart::PageUp;
    if (at >= top + Thumb()) return ScrollPart::PageDown;
    return ScrollPart::Thumb;
  }
};

}  // namespace w16::fltk
