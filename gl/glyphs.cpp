// glyphs.cpp: a FreeType bitmap font turned into 256 glBitmap display lists, one per Windows-1251 code.
#include <GL/gl.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <map>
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
    }
    glEndList();
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  glListBase(base);
}

void PrintGlyphs(uint32_t base, std::string_view text, bool keep_texturing) {
  if (!keep_texturing) glDisable(GL_TEXTURE_2D);
  glListBase(base);
  if (!text.empty()) glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
  if (!keep_texturing) glEnable(GL_TEXTURE_2D);
}
