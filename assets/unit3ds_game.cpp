// unit3ds_game.cpp: what only the game uses of the model unit: recolouring a material for a seat
// and drawing a whole model. The settings program does not link it.
#include "assets/unit3ds.h"

void TMaterialProperties::SetRGB(uint32_t color) { ByteColorWithAlpha(color, Color, Color.a); }

void ByteColorWithAlpha(uint32_t color, TColor4& c, float alpha) {
  const long double scale = 255.0L;
  c.r = static_cast<float>((color & 0xFFu) / scale);
  c.g = static_cast<float>(((color >> 8) & 0xFFu) / scale);
  c.b = static_cast<float>(((color >> 16) & 0xFFu) / scale);
  c.a = alpha;
}

void T3DModel::Draw() const {
  for (const auto& object : Objects) {
    if (object->Visible != 0) object->Draw();
  }
}
