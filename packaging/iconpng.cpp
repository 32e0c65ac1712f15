// Renders the program's own icon resource as a PNG for the desktop: each
// pixel of the 16-colour icon becomes a SCALE x SCALE square, so a larger
// rendering keeps the icon's hard edges. The PNG is indexed, the icon's
// palette with entry 0 transparent, and stored uncompressed: a few
// kilobytes, and no compression library is needed.
//
//   iconpng SCALE OUT.png
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

uint32_t Adler32(const Bytes& data) {
  uint32_t a = 1, b = 0;
  for (uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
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

// A zlib stream of stored deflate blocks.
Bytes Zlib(const Bytes& raw) {
  Bytes out = {0x78, 0x01};
  size_t at = 0;
  do {
    size_t n = std::min<size_t>(raw.size() - at, 65535);
    bool last = at + n == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<uint8_t>(n));
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(static_cast<uint8_t>(~n));
    out.push_back(static_cast<uint8_t>(~n >> 8));
    out.insert(out.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
    at += n;
  } while (at < raw.size());
  Put32(out, Adler32(raw));
  return out;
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

Bytes Png(const ICONRES16& icon, const std::vector<uint8_t>& pixels, int scale) {
  uint32_t w = static_cast<uint32_t>(icon.width * scale), h = static_cast<uint32_t>(icon.height * scale);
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

  Bytes raw;
  for (uint32_t y = 0; y < h; ++y) {
    raw.push_back(0);  // no filter
    for (uint32_t x = 0; x < w; ++x)
      raw.push_back(pixels[(y / static_cast<uint32_t>(scale)) * static_cast<uint32_t>(icon.width) +
                           x / static_cast<uint32_t>(scale)]);
  }
  Chunk(png, "IDAT", Zlib(raw));
  Chunk(png, "IEND", {});
  return png;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[1]) < 1 || std::atoi(argv[1]) > 16) {
    std::fprintf(stderr, "usage: iconpng SCALE OUT.png  (SCALE 1 to 16)\n");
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
