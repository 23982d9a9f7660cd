// glyphs.cpp: a FreeType bitmap font turned into 256 glBitmap display lists, one per Windows-1251 code.
#include <GL/gl.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gl/opengl_ext.h"
#include "platform/text_codec.h"

struct GlyphFont {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::string family;
};

namespace {

// The Unicode character of a Windows-1251 code, or 0 for codes without one (controls, 0x98).
char32_t CodePointOf(unsigned char code) {
  if (code < 0x20 || code == 0x7F) return 0;
  const char byte = static_cast<char>(code);
  const std::string utf8 = platform::Cp1251ToUtf8(std::string_view(&byte, 1));
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  char32_t ch = 0;
  if (utf8.size() == 1) ch = s[0];
  if (utf8.size() == 2) ch = ((s[0] & 0x1Fu) << 6) | (s[1] & 0x3Fu);
  if (utf8.size() == 3) ch = ((s[0] & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
  return ch == 0xFFFD ? 0 : ch;
}

std::string FindFontFile(const char* face, bool bold, std::string& family) {
  std::string file;
  // A configuration of our own, dropped after the one lookup: fontconfig's default one would stay
  // for the life of the process (FcFini, which frees it, would also pull it from under any other
  // user in the process).
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return file;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  if (match) {
    FcChar8* path = nullptr;
    FcChar8* name = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) file = reinterpret_cast<char*>(path);
    if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) family = reinterpret_cast<char*>(name);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return file;
}

// The lookup is the slow part of making a font (fontconfig reads its whole configuration), and a
// process that builds world after world asks the same question each time: the answers are kept.
std::string CachedFontFile(const char* face, bool bold, std::string& family) {
  struct Answer {
    std::string file, family;
  };
  static std::map<std::pair<std::string, bool>, Answer> answers;
  const auto key = std::make_pair(std::string(face), bold);
  auto it = answers.find(key);
  if (it == answers.end()) {
    Answer answer;
    answer.file = FindFontFile(face, bold, answer.family);
    it = answers.emplace(key, answer).first;
  }
  family = it->second.family;
  return it->second.file;
}

// Turns FreeType's one-bit rows (top to bottom) into glBitmap's (bottom to top, byte-aligned).
std::vector<GLubyte> BottomUpRows(const FT_Bitmap& bitmap) {
  const unsigned row_bytes = (bitmap.width + 7) / 8;
  std::vector<GLubyte> rows(static_cast<size_t>(row_bytes) * bitmap.rows);
  for (unsigned r = 0; r < bitmap.rows; ++r) {
    const int pitch = bitmap.pitch;
    const unsigned char* src = pitch >= 0 ? bitmap.buffer + static_cast<size_t>(r) * pitch
                                          : bitmap.buffer + static_cast<ptrdiff_t>(bitmap.rows - 1 - r) * -pitch;
    std::memcpy(&rows[static_cast<size_t>(bitmap.rows - 1 - r) * row_bytes], src, row_bytes);
  }
  return rows;
}

// The glyphs of one list base as one alpha texture, so that a text is drawn as one batch of
// textured quads instead of one glBitmap a character: the same pixels, far less work in the driver.
struct GlyphAtlas {
  struct Glyph {
    int x = 0, y = 0, width = 0, height = 0;  // in the texture
    GLfloat x_orig = 0, y_orig = 0, advance = 0;
  };
  GLuint texture = 0;
  int width = 0, height = 0;
  std::array<Glyph, 256> glyphs{};
};

std::map<uint32_t, GlyphAtlas>& Atlases() {
  static std::map<uint32_t, GlyphAtlas> atlases;
  return atlases;
}

}  // namespace

GlyphFont* CreateGlyphFont(const char* face, int pixel_height, bool bold) {
  auto* font = new GlyphFont;
  const std::string file = CachedFontFile(face, bold, font->family);
  if (file.empty() || FT_Init_FreeType(&font->library) != 0) {
    delete font;
    return nullptr;
  }
  // A font's height names its character cell (ascender plus descender), not its em square, as
  // the game's texts were laid out for: at 20 the em is about 18 pixels.
  FT_Size_RequestRec request{};
  request.type = FT_SIZE_REQUEST_TYPE_CELL;
  request.height = static_cast<FT_Long>(pixel_height) * 64;
  if (FT_New_Face(font->library, file.c_str(), 0, &font->face) != 0 || FT_Request_Size(font->face, &request) != 0) {
    FreeGlyphFont(font);
    return nullptr;
  }
  return font;
}

void FreeGlyphFont(GlyphFont* font) {
  if (!font) return;
  if (font->face) FT_Done_Face(font->face);
  if (font->library) FT_Done_FreeType(font->library);
  delete font;
}

std::string GlyphFontFamily(const GlyphFont* font) { return font ? font->family : std::string(); }

void BuildGlyphLists(const GlyphFont* font, uint32_t base) {
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  GlyphAtlas& atlas = Atlases()[base];
  if (atlas.texture != 0) glDeleteTextures(1, &atlas.texture);
  atlas = GlyphAtlas{};
  // The glyphs side by side in one row, one texel apart, each bottom row first as GL keeps them.
  std::vector<std::vector<GLubyte>> masks(256);
  for (unsigned code = 0; code < 256; ++code) {
    glNewList(base + code, GL_COMPILE);
    const char32_t ch = CodePointOf(static_cast<unsigned char>(code));
    if (font && ch != 0 &&
        FT_Load_Char(font->face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) == 0) {
      const FT_GlyphSlot slot = font->face->glyph;
      const FT_Bitmap& bitmap = slot->bitmap;
      const std::vector<GLubyte> rows = BottomUpRows(bitmap);
      // The origin is the glyph's baseline point: the bitmap's bottom row lies rows - top below it.
      const auto x_orig = static_cast<GLfloat>(-slot->bitmap_left);
      const auto y_orig = static_cast<GLfloat>(static_cast<int>(bitmap.rows) - slot->bitmap_top);
      const auto advance = static_cast<GLfloat>(slot->advance.x) / 64.0f;
      glBitmap(static_cast<GLsizei>(bitmap.width), static_cast<GLsizei>(bitmap.rows), x_orig, y_orig,
               advance, 0.0f, rows.empty() ? nullptr : rows.data());
      GlyphAtlas::Glyph& glyph = atlas.glyphs[code];
      glyph = {atlas.width, 0, static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows), x_orig, y_orig, advance};
      const unsigned row_bytes = (bitmap.width + 7) / 8;
      std::vector<GLubyte>& mask = masks[code];
      mask.resize(static_cast<size_t>(bitmap.width) * bitmap.rows);
      for (unsigned r = 0; r < bitmap.rows; ++r) {
        for (unsigned c = 0; c < bitmap.width; ++c) {
          const bool set = (rows[static_cast<size_t>(r) * row_bytes + c / 8] >> (7 - c % 8)) & 1;
          mask[static_cast<size_t>(r) * bitmap.width + c] = set ? 255 : 0;
        }
      }
      atlas.width += static_cast<int>(bitmap.width) + 1;
      atlas.height = std::max(atlas.height, static_cast<int>(bitmap.rows));
    }
    glEndList();
  }
  if (atlas.width > 0 && atlas.height > 0) {
    std::vector<GLubyte> texels(static_cast<size_t>(atlas.width) * atlas.height, 0);
    for (unsigned code = 0; code < 256; ++code) {
      const GlyphAtlas::Glyph& g = atlas.glyphs[code];
      for (int r = 0; r < g.height; ++r) {
        std::memcpy(&texels[static_cast<size_t>(r) * atlas.width + g.x], &masks[code][static_cast<size_t>(r) * g.width],
                    static_cast<size_t>(g.width));
      }
    }
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGenTextures(1, &atlas.texture);
    glBindTexture(GL_TEXTURE_2D, atlas.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, atlas.width, atlas.height, 0, GL_ALPHA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  glListBase(base);
}

namespace {

// What glBitmap would draw for `text` at the current raster position, drawn as alpha-tested quads
// of the glyph texture in window coordinates: each glyph at the floor of the raster position less
// its origin, in the raster colour, at the raster depth, the raster position advanced glyph by
// glyph exactly as glBitmap advances it. False when there is no texture for this base.
bool PrintFromAtlas(uint32_t base, std::string_view text) {
  const auto found = Atlases().find(base);
  if (found == Atlases().end() || found->second.texture == 0) return false;
  const GlyphAtlas& atlas = found->second;
  GLint valid = 0;
  glGetIntegerv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
  if (!valid) return true;  // glBitmap draws nothing and moves nothing then
  GLfloat raster[4], colour[4], texcoord[4], depth_range[2];
  GLint viewport[4], bound = 0;
  glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
  glGetFloatv(GL_CURRENT_RASTER_COLOR, colour);
  glGetFloatv(GL_CURRENT_TEXTURE_COORDS, texcoord);
  glGetFloatv(GL_DEPTH_RANGE, depth_range);
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);

  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(viewport[0], viewport[0] + viewport[2], viewport[1], viewport[1] + viewport[3], -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, atlas.texture);
  // The colour is the raster colour whatever the vertices say; the texture gives only coverage.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_CONSTANT);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_CONSTANT);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
  glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
  glAlphaFunc(GL_GREATER, 0.5f);
  glEnable(GL_ALPHA_TEST);

  // The window depth the raster position holds, as an object z under this projection.
  const GLfloat z = -((2.0f * raster[2] - (depth_range[1] + depth_range[0])) / (depth_range[1] - depth_range[0]));
  const GLfloat s = 1.0f / static_cast<GLfloat>(atlas.width), t = 1.0f / static_cast<GLfloat>(atlas.height);
  GLfloat x = raster[0];
  glBegin(GL_QUADS);
  for (const char ch : text) {
    const GlyphAtlas::Glyph& g = atlas.glyphs[static_cast<unsigned char>(ch)];
    if (g.width > 0 && g.height > 0) {
      const auto left = static_cast<GLfloat>(std::floor(x - g.x_orig));
      const auto bottom = static_cast<GLfloat>(std::floor(raster[1] - g.y_orig));
      const auto right = left + static_cast<GLfloat>(g.width), top = bottom + static_cast<GLfloat>(g.height);
      const GLfloat s0 = static_cast<GLfloat>(g.x) * s, s1 = static_cast<GLfloat>(g.x + g.width) * s;
      const GLfloat t1 = static_cast<GLfloat>(g.height) * t;
      glTexCoord2f(s0, 0.0f);
      glVertex3f(left, bottom, z);
      glTexCoord2f(s1, 0.0f);
      glVertex3f(right, bottom, z);
      glTexCoord2f(s1, t1);
      glVertex3f(right, top, z);
      glTexCoord2f(s0, t1);
      glVertex3f(left, top, z);
    }
    x += g.advance;
  }
  glEnd();

  glDisable(GL_ALPHA_TEST);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  glTexCoord4fv(texcoord);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  // The raster position moves on as the glyphs' own lists would move it, one advance at a time.
  for (const char ch : text) glBitmap(0, 0, 0.0f, 0.0f, atlas.glyphs[static_cast<unsigned char>(ch)].advance, 0.0f, nullptr);
  return true;
}

// KESTRIX_TEXT_LOG=FILE: every distinct text drawn, once, a line each in Windows-1251, for a tester
// or a translator who wants to know what the screens really showed.
void LogText(std::string_view text) {
  static const char* const path = std::getenv("KESTRIX_TEXT_LOG");
  if (path == nullptr || *path == '\0' || text.empty()) return;
  static std::set<std::string, std::less<>> seen;
  if (!seen.insert(std::string(text)).second) return;
  if (std::FILE* log = std::fopen(path, "ab")) {
    std::fwrite(text.data(), 1, text.size(), log);
    std::fputc('\n', log);
    std::fclose(log);
  }
}

}  // namespace

void PrintGlyphs(uint32_t base, std::string_view text, bool keep_texturing) {
  LogText(text);
  if (!keep_texturing && PrintFromAtlas(base, text)) {
    glListBase(base);
    glEnable(GL_TEXTURE_2D);
    return;
  }
  if (!keep_texturing) glDisable(GL_TEXTURE_2D);
  glListBase(base);
  if (!text.empty()) glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
  if (!keep_texturing) glEnable(GL_TEXTURE_2D);
}
