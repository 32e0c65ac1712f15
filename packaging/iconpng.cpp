// Renders the program's own icon resource as a PNG for the desktop, SIZE
// pixels square: each pixel of the 16-colour icon becomes a block of the
// nearest pixels, so a larger rendering keeps the icon's hard edges (at
// 48x48 every other pixel is doubled). The PNG is indexed, the icon's
// palette with entry 0 transparent, compressed with zlib.
//
//   iconpng SIZE OUT.png
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "shell/shell.h"
#include "w16res.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void Put32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void Chunk(Bytes& png, const char* type, const Bytes& data) {
  Put32(png, static_cast<uint32_t>(data.size()));
  size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  Put32(png, Crc32(png.data() + start, png.size() - start));
}

// A zlib stream, at the best compression: the same input gives the same
// bytes with one zlib.
bool Zlib(const Bytes& raw, Bytes& out) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  out.resize(size);
  if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK) return false;
  out.resize(size);
  return true;
}

const ICONRES16* FindIcon() {
  const RESOURCE16* res = ProgramResources();
  for (int i = 0; i < ProgramResourceCount(); ++i)
    if (res[i].type == RT16_ICON) return static_cast<const ICONRES16*>(res[i].data);
  return nullptr;
}

// The icon's pixels as palette indices (0 transparent, then the icon's
// colours in their order), or an error text.
std::string Indices(const ICONRES16& icon, std::vector<uint8_t>& pixels) {
  pixels.assign(static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height), 0);
  for (int y = 0; y < icon.height; ++y) {
    const char* row = icon.rows[y];
    if (std::strlen(row) != static_cast<size_t>(icon.width)) return "row " + std::to_string(y) + " has the wrong width";
    for (int x = 0; x < icon.width; ++x) {
      if (row[x] == ' ') continue;
      int found = -1;
      for (int c = 0; c < icon.colors; ++c)
        if (icon.palette[c].key == row[x]) found = c;
      if (found < 0) return std::string("no colour for '") + row[x] + "' in row " + std::to_string(y);
      pixels[static_cast<size_t>(y) * static_cast<size_t>(icon.width) + static_cast<size_t>(x)] =
          static_cast<uint8_t>(found + 1);
    }
  }
  return "";
}

// Empty when zlib fails.
Bytes Png(const ICONRES16& icon, const std::vector<uint8_t>& pixels, int size) {
  uint32_t w = static_cast<uint32_t>(size), h = static_cast<uint32_t>(size);
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  Put32(ihdr, w);
  Put32(ihdr, h);
  ihdr.insert(ihdr.end(), {8, 3, 0, 0, 0});  // 8-bit palette indices, no interlace
  Chunk(png, "IHDR", ihdr);

  Bytes plte = {0, 0, 0}, trns = {0};
  for (int c = 0; c < icon.colors; ++c) {
    COLORREF rgb = icon.palette[c].color;
    plte.insert(plte.end(), {GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)});
    trns.push_back(255);
  }
  Chunk(png, "PLTE", plte);
  Chunk(png, "tRNS", trns);

  // The nearest source pixel: floor(x * width / size).
  Bytes raw;
  for (uint32_t y = 0; y < h; ++y) {
    raw.push_back(0);  // no filter
    uint32_t sy = y * static_cast<uint32_t>(icon.height) / h;
    for (uint32_t x = 0; x < w; ++x)
      raw.push_back(pixels[sy * static_cast<uint32_t>(icon.width) + x * static_cast<uint32_t>(icon.width) / w]);
  }
  Bytes idat;
  if (!Zlib(raw, idat)) return {};
  Chunk(png, "IDAT", idat);
  Chunk(png, "IEND", {});
  return png;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[1]) < 16 || std::atoi(argv[1]) > 512) {
    std::fprintf(stderr, "usage: iconpng SIZE OUT.png  (SIZE 16 to 512)\n");
    return 2;
  }
  const ICONRES16* icon = FindIcon();
  if (!icon) {
    std::fprintf(stderr, "iconpng: the program has no icon resource\n");
    return 1;
  }
  std::vector<uint8_t> pixels;
  std::string error = Indices(*icon, pixels);
  if (!error.empty()) {
    std::fprintf(stderr, "iconpng: the icon resource is malformed: %s\n", error.c_str());
    return 1;
  }
  Bytes png = Png(*icon, pixels, std::atoi(argv[1]));
  if (png.empty()) {
    std::fprintf(stderr, "iconpng: zlib could not compress the picture\n");
    return 1;
  }
  FILE* f = std::fopen(argv[2], "wb");
  if (!f) {
    std::perror(argv[2]);
    return 1;
  }
  bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    std::perror(argv[2]);
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
