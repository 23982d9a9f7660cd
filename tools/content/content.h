// content.h: the parts of the content generator, each writing its share of the base/ tree.
#pragma once

#include <string>

namespace content {

// Each writes its files under base (the game folder's "base" directory, made already) and returns
// false, having said why on standard error, when a file cannot be written. Output depends only on
// the code: two runs give identical bytes.
bool WriteModels(const std::string& base);    // base/mesh: aircraft, low-detail models, descriptions, rocket
bool WriteTextures(const std::string& base);  // base/textures: misc, clouds, skies, bonuses, textures.ini
bool WriteSounds(const std::string& base);    // base/sound: the effects and every engine loop

// The desktop icons: the game's own icon at the usual sizes of the hicolor theme, as
// <dir>/<N>x<N>/apps/org.kestrix.Kestrix.png.
bool WriteIcons(const std::string& dir);

// Review pictures, never read by the programs: a contact sheet of the textures and one rendering
// per aircraft model from the preview's angle (this one needs a GL context: SDL's offscreen
// driver is enough).
bool WriteTextureSheet(const std::string& base, const std::string& review_dir);
bool RenderModelReviews(const std::string& base, const std::string& review_dir);

}  // namespace content
