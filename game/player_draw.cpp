// player_draw.cpp: drawing an aircraft with everything that belongs to it — the model in its seat
// colour, rapid-fire marks, exhaust flames, propellers, broken-off parts, and its projectiles.
//
// Drawing is part of the frame's state: the flames draw random numbers, the propeller turns, and
// at the lowest graphics level a missile's blast is removed here. Everything is immediate-mode GL
// in the vertical game plane at depth -4.7 in front of an identity camera.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "assets/unit3ds.h"
#include "game/arith.h"
#include "game/field.h"
#include "game/display_lists.h"
#include "game/player.h"
#include "game/random.h"
#include "game/showing_fill.h"
#include "game/texture_slots.h"
#include "gl/fill_probe.h"
#include "gl/opengl_ext.h"
#include "platform/settings_table.h"

namespace {

// Over the game's blend (source alpha, one minus source alpha) a fragment of alpha 1 gives its own
// colour, so a wholly opaque object is drawn without blending: the same pixels, without reading the
// frame back. Its alpha is its material's: the reflections' glow picture is loaded without a key,
// and so opaque everywhere.
void DrawObject(const TMatchMedia& media, const T3DObject& object) {
  const bool opaque = object.Material.Diffuse.Color.a >= 1.0f;
  if (opaque) glDisable(GL_BLEND);
  media.Lists->DrawObject(object);
  if (opaque) glEnable(GL_BLEND);
}

void DrawMapped(const TMatchMedia& media, const T3DObject& object) {
  BeginEnvironmentMap(media.TextureAt(slots::kGlow));
  DrawObject(media, object);
  EndEnvironmentMap();
}

// A square in the x-z plane, centred on the origin.
void FlameQuad(float half) {
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 0.0f);
  glVertex3f(-half, 0.0f, -half);
  glTexCoord2f(1.0f, 0.0f);
  glVertex3f(half, 0.0f, -half);
  glTexCoord2f(1.0f, 1.0f);
  glVertex3f(half, 0.0f, half);
  glTexCoord2f(0.0f, 1.0f);
  glVertex3f(-half, 0.0f, half);
  glEnd();
}

// A square in the x-y plane from (x0, y0) to (x1, y1), the picture stretched over it.
void PlaneQuad(float x0, float y0, float x1, float y1) {
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 0.0f);
  glVertex3f(x0, y0, 0.0f);
  glTexCoord2f(1.0f, 0.0f);
  glVertex3f(x1, y0, 0.0f);
  glTexCoord2f(1.0f, 1.0f);
  glVertex3f(x1, y1, 0.0f);
  glTexCoord2f(0.0f, 1.0f);
  glVertex3f(x0, y1, 0.0f);
  glEnd();
}

// The particle quad is anchored at its corner, not its centre.
void ParticleQuad() { PlaneQuad(0.0f, 0.0f, 1.0f, 1.0f); }

void ColorOf(int32_t color, GLubyte alpha) {
  glColor4ub(static_cast<GLubyte>(color & 0xFF), static_cast<GLubyte>((color >> 8) & 0xFF),
             static_cast<GLubyte>((color >> 16) & 0xFF), alpha);
}

GLubyte ByteAlpha(double value) { return static_cast<GLubyte>(kx::Round(value) & 0xFF); }

// A row of flame sprites at one flame placement: each a little further back and more transparent
// than the one before, jittered by chance.
void DrawFlame(const double (&flame)[5], float heading, int32_t graphics) {
  const double divisor = 3 - graphics;
  glPushMatrix();
  glTranslated(flame[0], flame[1], flame[2]);
  glScalef(0.1f, 0.1f, 0.1f);
  glScaled(flame[3], flame[3], flame[3]);
  const double m = flame[4] / divisor;
  const int32_t n = kx::Round(m);
  for (int32_t k = 1; k <= n; ++k) {
    glPushMatrix();
    glScalef(0.9f, 0.9f, 0.9f);
    glColor4f(1.0f, 0.7f, 0.0f, static_cast<float>(1.0 - (k - 1) / m));
    glRotatef(90.0f, -1.0f, 0.0f, 0.0f);
    glRotatef(heading, -1.0f, 0.0f, 0.0f);
    FlameQuad(0.5f);
    glPopMatrix();
    const double r2 = Random();
    const double r1 = Random();
    glTranslated((r1 * 0.2 - 0.2) * divisor, r2 * 0.02 - 0.01, 0.0);
  }
  glPopMatrix();
}

// Flames are drawn additively, without culling or depth test, in the frame turned 90 degrees
// about x.
void BeginFlames(GLuint glow) {
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glBindTexture(GL_TEXTURE_2D, glow);
  glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
}

void EndFlames() {
  glRotatef(90.0f, -1.0f, 0.0f, 0.0f);
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// A broken-off part lies where its debris record is, without the heading, spinning upright.
void DrawBrokenOff(const TMatchMedia& media, const T3DObject& object, const TDebris& debris) {
  glPushMatrix();
  glLoadIdentity();
  glTranslatef(debris.X, debris.Y, field::kPlaneDepth);
  glRotatef(debris.Spin, 0.0f, 1.0f, 0.0f);
  glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
  glScalef(1.5f, 1.5f, 1.5f);
  DrawMapped(media, object);
  glPopMatrix();
}

}  // namespace

void TPlayer::Draw() {
  TMatchContext& match = match_;
  const TModelDesc& desc = (*match.Media.Descs)[static_cast<size_t>(Rec.Seat) & 3];
  T3DModel* model = match.AircraftModels[static_cast<size_t>(Rec.Seat) & 3].get();
  const int32_t object_count = model ? model->ObjectCount() : 0;
  auto object = [model](int32_t i) -> T3DObject& { return *model->Objects[static_cast<size_t>(i)]; };

  // The aircraft frame: the model rolls with its heading so that it stays upright flying left,
  // and a falling wreck spins.
  glLoadIdentity();
  glBindTexture(GL_TEXTURE_2D, 0);
  glTranslatef(Rec.X, Rec.Y, field::kPlaneDepth);
  glRotatef(Rec.Angle, 0.0f, 0.0f, 1.0f);
  glRotatef(Rec.Angle, 1.0f, 0.0f, 0.0f);
  if (Rec.Dead && Rec.Y > field::kGroundY) Rec.DeathSpin = static_cast<float>(Rec.DeathTimer);
  glRotatef(2.0f * Rec.DeathSpin, 0.0f, 1.0f, 0.0f);
  glRotatef(90.0f, -1.0f, 0.0f, 0.0f);
  glScalef(1.5f, 1.5f, 1.5f);

  // One mark per rapid-fire level.
  fill_probe::Scope probe(fill_probe::Part::kAircraft);
  glColor3ub(255, 0, 0);
  glLineWidth(3.0f);
  glDisable(GL_LIGHTING);
  glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
  const int32_t marks = (40 - Rec.FireInterval) / 10;
  if (marks >= 0) {
    glBegin(GL_LINES);
    for (int32_t i = 0; i <= marks; ++i) {
      const float z = 0.08f * static_cast<float>(i) - 0.12f;
      glVertex3f(-0.01f, -0.03f, z);
      glVertex3f(0.1f, -0.03f, z);
    }
    glEnd();
  }
  glEnable(GL_LIGHTING);
  glRotatef(90.0f, -1.0f, 0.0f, 0.0f);

  const int32_t body = desc.PropellerCount > 0 ? 1 : 0;
  if (body < object_count) object(body).Material.Diffuse.SetRGB(static_cast<uint32_t>(Rec.Color));
  // Protected aircraft fade in as protection runs out; a shielded one is half transparent.
  float alpha = Rec.ProtectTimer <= 500 ? 1.0f - static_cast<float>(Rec.ProtectTimer) / 700.0f : 0.285714f;
  if (Rec.BonusTimers[KX_BONUS_SHIELD] > 0) alpha = 0.5f;
  for (int32_t i = 0; i < object_count; ++i) object(i).Material.Diffuse.Color.a = alpha;

  const bool speed_bonus = Rec.BonusTimers[KX_BONUS_SPEED] > 0;
  probe.Then(fill_probe::Part::kFlames);
  if (desc.FlameCount > 0 && Rec.EngineOn && !Rec.Dead) {
    BeginFlames(match.Media.TextureAt(slots::kGlow));
    for (int32_t f = 0; f < desc.FlameCount && f < TModelDesc::kMaxParts; ++f) {
      DrawFlame(desc.Flames[f], Rec.Angle, match.Graphics);
    }
    EndFlames();
  }
  if (speed_bonus && desc.FlameCount > 0) {
    BeginFlames(match.Media.TextureAt(slots::kGlow));
    DrawFlame(desc.BoostFlame, Rec.Angle, match.Graphics);
    EndFlames();
  }
  probe.Then(fill_probe::Part::kPropellers);
  if (speed_bonus && desc.PropellerCount > 0 && object_count > 0) {
    glPushMatrix();
    EnterPlacement(desc.BoostPiece);
    glRotatef(static_cast<float>(Rec.PropellerAngle), 1.0f, 0.0f, 0.0f);
    const int32_t left = Rec.BonusTimers[KX_BONUS_SPEED];
    object(0).Material.Diffuse.Color.a = left <= 300 ? static_cast<float>(left) / 300.0f : 1.0f;
    DrawMapped(match.Media, object(0));
    object(0).Material.Diffuse.Color.a = 1.0f;
    glPopMatrix();
  }

  probe.Then(fill_probe::Part::kAircraft);
  // The body with the parts still on it; a part that has broken off lies where its debris is.
  // Objects beyond the debris records (a model of more than 18) stay on.
  for (int32_t i = body; i < object_count; ++i) {
    const int32_t record = i - body;
    const bool has_record = record < KX_DEBRIS_CAPACITY;
    if (!has_record || Rec.DebrisLast == -1 || Rec.Debris[record].Part < i - 1 || i == body) {
      DrawMapped(match.Media, object(i));
    } else {
      DrawBrokenOff(match.Media, object(i), Rec.Debris[record]);
    }
  }

  if (Rec.EngineOn && !Rec.Dead) {
    Rec.PropellerAngle += kx::Round(666.67 * Rec.Speed * match.Dt);
  } else {
    Rec.PropellerAngle += match.Ticks;
  }

  probe.Then(fill_probe::Part::kPropellers);
  if (desc.PropellerCount > 0 && object_count > 0) {
    glDisable(GL_CULL_FACE);
    const int32_t record = object_count - desc.PropellerCount;
    const bool broken = record >= 0 && record < KX_DEBRIS_CAPACITY && Rec.Debris[record].Part > 0;
    for (int32_t p = 0; p < desc.PropellerCount && p < TModelDesc::kMaxParts; ++p) {
      if (broken) {
        DrawBrokenOff(match.Media, object(0), Rec.Debris[record]);
      } else {
        glPushMatrix();
        EnterPlacement(desc.Propellers[p]);
        glRotatef(static_cast<float>(Rec.PropellerAngle), 1.0f, 0.0f, 0.0f);
        DrawMapped(match.Media, object(0));
        glPopMatrix();
      }
    }
    glEnable(GL_CULL_FACE);
  }
  probe.End();

  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  if (!DrawProjectiles()) return;

  if (Rec.SwordDrawn) {
    const fill_probe::Scope beam(fill_probe::Part::kBeam);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glLoadIdentity();
    glTranslatef(Rec.X, Rec.Y, field::kPlaneDepth);
    glRotatef(Rec.Angle, 0.0f, 0.0f, 1.0f);
    glScalef(1.95f, 0.1f, 0.0f);
    glBindTexture(GL_TEXTURE_2D, match_.Media.TextureAt(slots::kBeam));
    // The beam's picture slides along it as the charges run down.
    const int32_t weapon = Rec.Weapon >= 0 && Rec.Weapon < KX_WEAPON_COUNT ? Rec.Weapon : KX_WEAPON_GUN;
    const float a = static_cast<float>(Rec.Ammo[weapon]) / 50.0f;
    glBegin(GL_QUADS);
    glColor4ub(255, 255, 255, 255);
    glTexCoord2f(a, 0.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glColor4ub(255, 255, 255, 0);
    glTexCoord2f(a + 1.0f, 0.0f);
    glVertex3f(1.0f, 0.0f, 0.0f);
    glTexCoord2f(a + 1.0f, 1.0f);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glColor4ub(255, 255, 255, 255);
    glTexCoord2f(a, 1.0f);
    glVertex3f(0.0f, 1.0f, 0.0f);
    glEnd();
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
  }
}

bool TPlayer::DrawProjectiles() {
  TMatchContext& match = match_;
  GLUquadric* quadric = match.Media.Lists->Quadric();
  for (int32_t i = 0; i < Rec.ProjectileCount; ++i) {
    TProjectile& p = Rec.Projectiles[i];
    glLoadIdentity();
    glTranslatef(p.X, p.Y, field::kPlaneDepth);
    switch (p.Type) {
      case KX_PROJECTILE_BULLET:
        glDisable(GL_LIGHTING);
        glRotatef(p.Angle, 0.0f, 0.0f, 1.0f);
        glScalef(0.5f, 0.1f, 0.1f);
        ColorOf(p.Color, 255);
        glBindTexture(GL_TEXTURE_2D, 0);
        {
          // Opaque (see DrawObject).
          const fill_probe::Scope probe(fill_probe::Part::kBullets);
          glDisable(GL_BLEND);
          match.Media.Lists->DrawSphere(0.3, 10, 10, false);
          glEnable(GL_BLEND);
        }
        glEnable(GL_LIGHTING);
        break;
      case KX_PROJECTILE_PARTICLE: {
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glRotatef(p.Angle, 0.0f, 0.0f, 1.0f);
        if (p.Kind == 1) {
          glScalef(0.3f, 0.3f, 0.3f);
          glBindTexture(GL_TEXTURE_2D, match_.Media.TextureAt(slots::kSpark));
          ColorOf(p.Color, match.Graphics > platform::kGraphLow ? ByteAlpha(0.85 * p.Timer) : 255);
        } else {
          const bool trail = p.Kind == 2;
          glBindTexture(GL_TEXTURE_2D, match_.Media.TextureAt(trail ? slots::kTrail : slots::kSmoke));
          float size = 0.3f;
          if (match.Graphics > platform::kGraphLow) {
            // Puffs grow as they fade.
            glColor4f(1.0f, 1.0f, 1.0f, (trail ? 0.002f : 0.001f) * p.Timer);
            size = (trail ? 30.0f : 100.0f) / p.Timer;
          } else {
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
          }
          glScalef(size, size, size);
        }
        {
          const fill_probe::Scope probe(p.Kind == 1 ? fill_probe::Part::kSparks : p.Kind == 2 ? fill_probe::Part::kTrails : fill_probe::Part::kSmoke);
          const size_t picture = p.Kind == 1 ? slots::kSpark : p.Kind == 2 ? slots::kTrail : slots::kSmoke;
          DrawShowing(match.Media.ShowingShapeAt(picture), PictureBlend::kOver, TexturedQuad::InXY(0.0f, 0.0f, 1.0f, 1.0f),
                      ParticleQuad);
        }
        glEnable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        break;
      }
      case KX_PROJECTILE_MISSILE:
        if (p.Timer == 0.0f) {
          const float fade = p.Lifetime <= 300.0f ? p.Lifetime / 300.0f : 1.0f;
          glDisable(GL_LIGHTING);
          glBlendFunc(GL_SRC_ALPHA, GL_ONE);
          glBindTexture(GL_TEXTURE_2D, match_.Media.TextureAt(slots::kGlow));
          glRotatef(p.Angle, 0.0f, 0.0f, 1.0f);
          glScalef(2.0f, 2.0f, 2.0f);
          glTranslatef(-0.2f, 0.0f, 0.0f);
          glColor4f(1.0f, 1.0f, 0.0f, fade);
          glDisable(GL_DEPTH_TEST);
          {
            const fill_probe::Scope probe(fill_probe::Part::kMissileGlow);
            DrawShowing(match.Media.ShowingShapeAt(slots::kGlow), PictureBlend::kAdded,
                        TexturedQuad::InXY(-0.5f, -0.5f, 0.5f, 0.5f), [] { PlaneQuad(-0.5f, -0.5f, 0.5f, 0.5f); });
          }
          glEnable(GL_DEPTH_TEST);
          glEnable(GL_LIGHTING);
          glTranslatef(0.2f, 0.0f, 0.0f);
          glScalef(0.5f, 0.5f, 0.5f);
          glRotatef(3.6f * p.Lifetime, 1.0f, 0.0f, 0.0f);
          glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
          glBindTexture(GL_TEXTURE_2D, 0);
          glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
          const fill_probe::Scope probe(fill_probe::Part::kMissiles);
          if (T3DModel* rocket = match.Media.Rocket) {
            auto& objects = rocket->Objects;
            if (!objects.empty()) objects[0]->Material.Diffuse.SetRGB(static_cast<uint32_t>(p.Color));
            for (size_t o = 0; o < objects.size() && o < 2; ++o) objects[o]->Material.Diffuse.Color.a = fade;
            for (const auto& object : objects) {
              if (object->Visible != 0) DrawObject(match.Media, *object);
            }
          }
        } else if (match.Graphics == platform::kGraphLow) {
          // At the lowest level a blast is not shown at all; this aircraft's other projectiles and
          // its beam wait for the next frame.
          RemoveProjectile(i);
          return false;
        } else {
          glDisable(GL_LIGHTING);
          glDisable(GL_DEPTH_TEST);
          glColor4ub(255, 200, 0, ByteAlpha(2.55 * p.Timer));
          glPushMatrix();
          const float e = (100.0f - p.Timer) / 30.0f;
          glScalef(e, e, e);
          glBindTexture(GL_TEXTURE_2D, match_.Media.TextureAt(slots::kFireball));
          {
            const fill_probe::Scope probe(fill_probe::Part::kFireballs);
            match.Media.Lists->DrawSphere(1.0, 50, 50, true);
          }
          glPopMatrix();
          glBindTexture(GL_TEXTURE_2D, match_.Media.TextureAt(slots::kRing));
          glColor4ub(255, 255, 255, ByteAlpha(2.55 * p.Timer));
          const float ring = (100.0f - p.Timer) / 5.0f;
          glScalef(ring, ring, ring);
          glDisable(GL_CULL_FACE);
          {
            const fill_probe::Scope probe(fill_probe::Part::kRings);
            DrawShowing(match.Media.ShowingShapeAt(slots::kRing), PictureBlend::kOver,
                        TexturedQuad::InXZ(-0.5f, -0.5f, 0.5f, 0.5f), [] { FlameQuad(0.5f); });
          }
          glScalef(0.7f, 0.7f, 0.7f);
          glBindTexture(GL_TEXTURE_2D, match_.Media.TextureAt(slots::kGlow));
          glColor4f(1.0f, 1.0f, 0.0f, 0.01f * p.Timer);
          glBlendFunc(GL_SRC_ALPHA, GL_ONE);
          {
            const fill_probe::Scope probe(fill_probe::Part::kBlastGlow);
            DrawShowing(match.Media.ShowingShapeAt(slots::kGlow), PictureBlend::kAdded,
                        TexturedQuad::InXY(-1.0f, -1.0f, 1.0f, 1.0f), [] { PlaneQuad(-1.0f, -1.0f, 1.0f, 1.0f); });
          }
          glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
          glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
          glEnable(GL_CULL_FACE);
          glEnable(GL_LIGHTING);
          glEnable(GL_DEPTH_TEST);
        }
        break;
      case KX_PROJECTILE_MINE:
        // It pulses between 0.1 and 0.3 once per 360 ticks.
        glEnable(GL_LIGHTING);
        glBindTexture(GL_TEXTURE_2D, 0);
        ColorOf(p.Color, 255);
        gluQuadricTexture(quadric, GL_FALSE);
        {
          // Lit, so smooth, but opaque (see DrawObject).
          const fill_probe::Scope probe(fill_probe::Part::kMines);
          glDisable(GL_BLEND);
          gluSphere(quadric, (kx::SinDegrees(p.Lifetime) + 2.0) / 10.0, 50, 50);
          glEnable(GL_BLEND);
        }
        break;
      default:
        break;  // sword segments show as the beam
    }
  }
  return true;
}
