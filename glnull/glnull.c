/* glnull.c: a stand-in for libGL and libGLU that draws nothing, for headless runs of the game.
 *
 * Drawing is part of a frame's game state (flames draw random numbers, propellers turn, blasts go
 * at the lowest graphics level), so a headless run keeps every drawing call and links them here.
 * Only the calls that hand values back do anything: names are counted up as a driver's would be,
 * so the game takes the same paths as with a real context (a display list compiled once and
 * called after, a texture bound by its own name). */
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <stdlib.h>

/* Holds only what gluQuadricNormals and gluQuadricTexture set; no drawing call reads these
   settings back. */
struct GLUquadric {
  GLenum normals;
  GLboolean texture;
};

/* Names are counted up from 1 and never reused, because deletions here return nothing. Zero is
   left out because glGenLists returns 0 for failure. */
static GLuint next_list = 1;
static GLuint next_texture = 1;
/* Starts at GL's initial value of 4. It is kept so that code that reads the alignment, changes it
   and restores it around an upload reads back what it set. */
static GLint unpack_alignment = 4;

/* Calls like this one discard their arguments; the void casts only silence unused-parameter
   warnings. */
void GLAPIENTRY glClear(GLbitfield mask) { (void)mask; }
void GLAPIENTRY glBlendFunc(GLenum sfactor, GLenum dfactor) { (void)sfactor; (void)dfactor; }
void GLAPIENTRY glLineWidth(GLfloat width) { (void)width; }
void GLAPIENTRY glEnable(GLenum cap) { (void)cap; }
void GLAPIENTRY glDisable(GLenum cap) { (void)cap; }

void GLAPIENTRY glGetIntegerv(GLenum pname, GLint *params) {
  /* Only params[0] is written. Every name except the unpack alignment reads 0, so the game gets a
     value even where a driver would fill several. */
  if (!params) return;
  *params = pname == GL_UNPACK_ALIGNMENT ? unpack_alignment : 0;
}

void GLAPIENTRY glGetFloatv(GLenum pname, GLfloat *params) {
  (void)pname;
  /* Every query reads 0 and only the first element is written. */
  if (params) *params = 0.0f;
}

void GLAPIENTRY glMatrixMode(GLenum mode) { (void)mode; }
void GLAPIENTRY glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_val,
                        GLdouble far_val) {
  (void)left; (void)right; (void)bottom; (void)top; (void)near_val; (void)far_val;
}
void GLAPIENTRY glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
  (void)x; (void)y; (void)width; (void)height;
}
void GLAPIENTRY glPushMatrix(void) {}
void GLAPIENTRY glPopMatrix(void) {}
void GLAPIENTRY glLoadIdentity(void) {}
void GLAPIENTRY glRotated(GLdouble angle, GLdouble x, GLdouble y, GLdouble z) {
  (void)angle; (void)x; (void)y; (void)z;
}
void GLAPIENTRY glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
  (void)angle; (void)x; (void)y; (void)z;
}
void GLAPIENTRY glScaled(GLdouble x, GLdouble y, GLdouble z) { (void)x; (void)y; (void)z; }
void GLAPIENTRY glScalef(GLfloat x, GLfloat y, GLfloat z) { (void)x; (void)y; (void)z; }
void GLAPIENTRY glTranslated(GLdouble x, GLdouble y, GLdouble z) { (void)x; (void)y; (void)z; }
void GLAPIENTRY glTranslatef(GLfloat x, GLfloat y, GLfloat z) { (void)x; (void)y; (void)z; }

void GLAPIENTRY glDeleteLists(GLuint list, GLsizei range) { (void)list; (void)range; }
/* With range 256 on the first call it returns 1 and moves the counter to 257, so a following
   glGenLists(1) returns 257. A range of zero or less returns 0, the failure value, and uses up no
   names. */
GLuint GLAPIENTRY glGenLists(GLsizei range) {
  GLuint first;
  if (range <= 0) return 0;
  first = next_list;
  next_list += (GLuint)range;
  return first;
}
/* Compiling records nothing, so a later glCallList or glCallLists on that name draws nothing and
   changes no state. */
void GLAPIENTRY glNewList(GLuint list, GLenum mode) { (void)list; (void)mode; }
void GLAPIENTRY glEndList(void) {}
void GLAPIENTRY glCallList(GLuint list) { (void)list; }
void GLAPIENTRY glCallLists(GLsizei n, GLenum type, const GLvoid *lists) { (void)n; (void)type; (void)lists; }
void GLAPIENTRY glListBase(GLuint base) { (void)base; }

void GLAPIENTRY glBegin(GLenum mode) { (void)mode; }
void GLAPIENTRY glEnd(void) {}
void GLAPIENTRY glVertex3f(GLfloat x, GLfloat y, GLfloat z) { (void)x; (void)y; (void)z; }
void GLAPIENTRY glNormal3f(GLfloat nx, GLfloat ny, GLfloat nz) { (void)nx; (void)ny; (void)nz; }
void GLAPIENTRY glColor3f(GLfloat red, GLfloat green, GLfloat blue) { (void)red; (void)green; (void)blue; }
void GLAPIENTRY glColor3ub(GLubyte red, GLubyte green, GLubyte blue) { (void)red; (void)green; (void)blue; }
void GLAPIENTRY glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
  (void)red; (void)green; (void)blue; (void)alpha;
}
void GLAPIENTRY glColor4ub(GLubyte red, GLubyte green, GLubyte blue, GLubyte alpha) {
  (void)red; (void)green; (void)blue; (void)alpha;
}
void GLAPIENTRY glTexCoord2f(GLfloat s, GLfloat t) { (void)s; (void)t; }
void GLAPIENTRY glNormal3fv(const GLfloat *v) { (void)v; }
void GLAPIENTRY glTexCoord2fv(const GLfloat *v) { (void)v; }
void GLAPIENTRY glEnableClientState(GLenum array) { (void)array; }
void GLAPIENTRY glDisableClientState(GLenum array) { (void)array; }
void GLAPIENTRY glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid *ptr) {
  (void)size; (void)type; (void)stride; (void)ptr;
}
void GLAPIENTRY glNormalPointer(GLenum type, GLsizei stride, const GLvoid *ptr) { (void)type; (void)stride; (void)ptr; }
void GLAPIENTRY glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid *ptr) {
  (void)size; (void)type; (void)stride; (void)ptr;
}
void GLAPIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid *indices) {
  (void)mode; (void)count; (void)type; (void)indices;
}
void GLAPIENTRY glRasterPos2i(GLint x, GLint y) { (void)x; (void)y; }
void GLAPIENTRY glShadeModel(GLenum mode) { (void)mode; }
void GLAPIENTRY glMaterialf(GLenum face, GLenum pname, GLfloat param) { (void)face; (void)pname; (void)param; }
void GLAPIENTRY glMaterialfv(GLenum face, GLenum pname, const GLfloat *params) {
  (void)face; (void)pname; (void)params;
}
void GLAPIENTRY glPixelStorei(GLenum pname, GLint param) {
  /* Other values are ignored, leaving the stored alignment as it was, as GL does when it rejects a
     value. Other pnames are ignored entirely. */
  if (pname == GL_UNPACK_ALIGNMENT && (param == 1 || param == 2 || param == 4 || param == 8)) unpack_alignment = param;
}
void GLAPIENTRY glBitmap(GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig, GLfloat xmove, GLfloat ymove,
                         const GLubyte *bitmap) {
  (void)width; (void)height; (void)xorig; (void)yorig; (void)xmove; (void)ymove; (void)bitmap;
}
void GLAPIENTRY glTexGeni(GLenum coord, GLenum pname, GLint param) { (void)coord; (void)pname; (void)param; }
void GLAPIENTRY glTexEnvi(GLenum target, GLenum pname, GLint param) { (void)target; (void)pname; (void)param; }
void GLAPIENTRY glTexEnvfv(GLenum target, GLenum pname, const GLfloat *params) {
  (void)target; (void)pname; (void)params;
}
void GLAPIENTRY glAlphaFunc(GLenum func, GLclampf ref) { (void)func; (void)ref; }
void GLAPIENTRY glTexCoord4fv(const GLfloat *v) { (void)v; }
void GLAPIENTRY glDeleteTextures(GLsizei n, const GLuint *textures) { (void)n; (void)textures; }
void GLAPIENTRY glTexParameteri(GLenum target, GLenum pname, GLint param) {
  (void)target; (void)pname; (void)param;
}
void GLAPIENTRY glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                             GLint border, GLenum format, GLenum type, const GLvoid *pixels) {
  (void)target; (void)level; (void)internalFormat; (void)width; (void)height; (void)border; (void)format;
  (void)type; (void)pixels;
}
/* Names carry on from the previous call: two calls for 3 names give 1 to 3, then 4 to 6. An n of
   zero or less writes nothing. */
void GLAPIENTRY glGenTextures(GLsizei n, GLuint *textures) {
  GLsizei i;
  if (!textures) return;
  for (i = 0; i < n; ++i) textures[i] = next_texture++;
}
void GLAPIENTRY glBindTexture(GLenum target, GLuint texture) { (void)target; (void)texture; }
void GLAPIENTRY glPushName(GLuint name) { (void)name; }
void GLAPIENTRY glPopName(void) {}

GLUquadric *GLAPIENTRY gluNewQuadric(void) {
  /* Zeroed by calloc, so texture starts as GL_FALSE. Normals start at GLU_SMOOTH. */
  GLUquadric *quad = (GLUquadric *)calloc(1, sizeof *quad);
  /* The pointer is null when allocation fails; the setters below check for null before writing. */
  if (quad) quad->normals = GLU_SMOOTH;
  return quad;
}
/* A null quadric is fine here, since free ignores null. */
void GLAPIENTRY gluDeleteQuadric(GLUquadric *quad) { free(quad); }
void GLAPIENTRY gluQuadricNormals(GLUquadric *quad, GLenum normal) {
  if (quad) quad->normals = normal;
}
void GLAPIENTRY gluQuadricTexture(GLUquadric *quad, GLboolean texture) {
  if (quad) quad->texture = texture;
}
void GLAPIENTRY gluSphere(GLUquadric *quad, GLdouble radius, GLint slices, GLint stacks) {
  (void)quad; (void)radius; (void)slices; (void)stacks;
}
void GLAPIENTRY gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
  (void)fovy; (void)aspect; (void)zNear; (void)zFar;
}

/* What a benchmark's probe of the frame's parts calls; nothing is counted without a renderer. */
GLboolean GLAPIENTRY glIsEnabled(GLenum cap) { (void)cap; return GL_FALSE; }
/* Unlike lists and textures, every call hands out 1 to n again, so two calls return the same ids.
   Nothing here tells ids apart, since queries record nothing. */
void GLAPIENTRY glGenQueries(GLsizei n, GLuint *ids) {
  for (GLsizei i = 0; ids && i < n; ++i) ids[i] = (GLuint)(i + 1);
}
void GLAPIENTRY glBeginQuery(GLenum target, GLuint id) { (void)target; (void)id; }
void GLAPIENTRY glEndQuery(GLenum target) { (void)target; }
void GLAPIENTRY glGetQueryObjectuiv(GLuint id, GLenum pname, GLuint *params) {
  (void)id; (void)pname;
  /* Every query result is 0, so any count or time the probe reads is zero. */
  if (params) *params = 0;
}
void GLAPIENTRY glScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
  (void)x; (void)y; (void)width; (void)height;
}
