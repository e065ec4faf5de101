/* engine3d.h — the public C interface of libengine3d.so, a small fixed-function OpenGL engine.

   What it does
     Keeps a scene graph of entities (cameras, lights, pivots, meshes, spheres, planes, sprites),
     loads textures, and draws the scene into the OpenGL context that is current when
     Graphics3D is called. It never opens a window and never swaps buffers.

   Use
     1. Open a window with a current GL context (the window runtime does this).
     2. Graphics3D(width, height, 32, 0, 60) binds the engine to that context.
     3. Create entities and textures; each call returns an opaque handle (0 is "none").
     4. Every frame: UpdateWorld(1), RenderWorld(), then present the frame yourself.
     5. ClearWorld(1, 1, 1) frees everything.

   Conventions
     Left-handed space: +x right, +y up, +z forward; angles in degrees; rotation is yaw (about y),
     then pitch (about the turned x), then roll (about the turned z). Positive pitch lifts +z
     toward +y, positive yaw turns +z toward -x, positive roll tips +y toward +x.
     global = 1 means world space. A triangle's front is where (v1 - v0) x (v2 - v0) points.
     Drawing order: orders > 0 (largest first, no depth test), then 0 (depth-tested), then < 0
     (largest first, no depth test); within each, opaque entities first, then blended ones far
     to near. RenderWorld clears to black and sets every GL state it uses; it hands the context
     back with the texture matrix the identity on every unit, the alpha function GL_ALWAYS, 0,
     and the modelview matrix current. Every texture is mip-mapped, whatever its flags.
     Colours 0..255, alphas 0..1, used as given. A missing or unreadable image prints one line
     on stderr and gives 0.
     Images: PNG, JPEG, BMP, GIF, TGA; at most E3D_MAX_IMAGE_PIXELS pixels, else refused with
     one line (from the size the file's header states, before decoding). An image larger than the
     context's largest texture is shrunk to fit; an upload OpenGL rejects is reported in one line.

   Handles
     Entity, Texture and Surface handles are opaque values that carry a slot and a generation;
     they are checked on every call, never followed blindly. 0 means "none": as a parent it
     means the root, anywhere else the operation does nothing and returns 0 or -1. A handle
     whose object is gone -- freed by FreeEntity or FreeTexture, freed with an ancestor, its
     mesh freed (surfaces), or cleared by ClearWorld -- and a value the engine never gave out
     are refused the same way, with one line on stderr naming the operation: never a crash,
     and never the newer object that took its place. A dead parent is not "none": Create calls
     given one return 0 and EntityParent leaves the entity where it is. FreeEntity costs what
     the freed subtree holds, however many other entities there are.

   Where it lives
     Each section below names the file of engine/src/ that holds its operations: scene_graph.cpp
     (entities, transforms, appearance, the world), meshes.cpp (geometry: meshes, primitives,
     sprites), textures.cpp (images and textures), render.cpp (the GL binding and drawing).

   Left out on purpose
     Animation, collisions, picking, shaders, multiple texture layers per entity. */
#ifndef ENGINE3D_H
#define ENGINE3D_H

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Version ------------------------------------------------------------------------- */
#define E3D_VERSION_MAJOR 1
#define E3D_VERSION_MINOR 1
#define E3D_VERSION_PATCH 0
#define E3D_VERSION (E3D_VERSION_MAJOR * 10000 + E3D_VERSION_MINOR * 100 + E3D_VERSION_PATCH)

/* ---- Flags and modes: the named values the operations below take ---------------------- */
enum { /* EntityFX bits, combined with | */
  E3D_FX_FULLBRIGHT = 1,     /* no lighting: colour x texture                              */
  E3D_FX_VERTEX_COLORS = 2,  /* VertexColor's colours and alphas instead of EntityColor's  */
  E3D_FX_FLAT = 4,           /* flat shading                                               */
  E3D_FX_NO_FOG = 8,         /* not faded by fog                                           */
  E3D_FX_NO_CULLING = 16,    /* both sides of every triangle drawn                         */
  E3D_FX_FORCE_BLEND = 32    /* drawn with blending even when opaque                       */
};
enum { /* EntityBlend modes */
  E3D_BLEND_ALPHA = 1,       /* mixed by alpha (the default)                               */
  E3D_BLEND_MULTIPLY = 2,    /* darkens what is behind                                     */
  E3D_BLEND_ADD = 3          /* lightens what is behind                                    */
};
enum { /* LoadTexture and LoadSprite flags, combined with | */
  E3D_TEXTURE_COLOR = 1,     /* colour (with the image's own alpha where it has one)       */
  E3D_TEXTURE_ALPHA = 2,     /* alpha from brightness where the image has no alpha channel */
  E3D_TEXTURE_MASKED = 4,    /* black texels cut out                                       */
  E3D_TEXTURE_MIPMAP = 8,    /* mip-mapped (every texture is, whatever its flags)          */
  E3D_TEXTURE_CLAMP_U = 16,  /* u clamped to the edge instead of repeating                 */
  E3D_TEXTURE_CLAMP_V = 32   /* v clamped to the edge instead of repeating                 */
};
enum { /* SpriteViewMode modes */
  E3D_SPRITE_FACE_CAMERA = 1,  /* parallel to the camera's image plane (the default)       */
  E3D_SPRITE_FIXED = 2,        /* its own orientation                                      */
  E3D_SPRITE_UPRIGHT = 3,      /* turns about y only, toward the camera                    */
  E3D_SPRITE_UPRIGHT_FREE = 4  /* upright, turned and tilted toward the camera             */
};
enum { /* CreateLight types */
  E3D_LIGHT_DIRECTIONAL = 1,   /* along the light's +z                                     */
  E3D_LIGHT_POINT = 2,
  E3D_LIGHT_SPOT = 3
};

typedef struct E3DEntity* Entity;
typedef struct E3DTexture* Texture;
typedef struct E3DSurface* Surface;
typedef struct E3DBrush* Brush;

/* ---- Setup and world: render.cpp (UpdateWorld, ClearWorld: scene_graph.cpp) ------------ */
void Graphics3D(int width, int height, int depth, int mode, int rate); /* bind to current GL context */
void UpdateWorld(float anim_speed);                       /* advance the world one step            */
void RenderWorld(void);                                   /* clear and draw every camera's view    */
void ClearWorld(int entities, int brushes, int textures); /* free what the flags name              */

/* ---- Entities: scene_graph.cpp (sprites, meshes, spheres, planes: meshes.cpp;
        LoadSprite: textures.cpp) ---------------------------------------------------------- */
Entity CreateCamera(Entity parent);                  /* perspective camera, 90 deg horizontal FOV */
Entity CreatePivot(Entity parent);                   /* invisible transform node                  */
Entity CreateSprite(Entity parent);                  /* quad (-1,-1)..(1,1), faces the camera     */
Entity CreateMesh(Entity parent);                    /* empty mesh, add surfaces to it            */
Entity CreateLight(int type, Entity parent);         /* 1 directional, 2 point, 3 spot            */
Entity CreateSphere(int segments, Entity parent);    /* unit sphere, 2n slices by n stacks        */
Entity CreatePlane(int divisions, Entity parent);    /* endless horizontal ground plane           */
Entity LoadSprite(const char* file, int flags, Entity parent); /* sprite textured with file   */

/* ---- Meshes: meshes.cpp (MeshCullRadius: scene_graph.cpp) ------------------------------ */
Surface CreateSurface(Entity mesh, Brush brush);     /* new surface on a mesh                     */
int AddVertex(Surface s, float x, float y, float z, float u, float v, float w); /* index or -1 */
void VertexColor(Surface s, int vertex, float red, float green, float blue, float alpha);
int AddTriangle(Surface s, int v0, int v1, int v2);  /* triangle index, -1 for a bad vertex index */
void ScaleMesh(Entity mesh, float x, float y, float z); /* scale the vertices themselves          */
void FlipMesh(Entity mesh);                          /* reverse every triangle and normal         */
void MeshCullRadius(Entity e, float radius);         /* radius used for frustum culling           */

/* ---- Transforms: scene_graph.cpp ------------------------------------------------------- */
void PositionEntity(Entity e, float x, float y, float z, int global);
void ScaleEntity(Entity e, float x, float y, float z, int global);
void RotateEntity(Entity e, float pitch, float yaw, float roll, int global); /* absolute        */
void TurnEntity(Entity e, float pitch, float yaw, float roll, int global);   /* relative        */
void PointEntity(Entity e, Entity target, float roll); /* turn +z toward the target            */
void EntityParent(Entity e, Entity parent, int global); /* global 1 keeps the world transform  */

/* ---- Appearance: scene_graph.cpp (EntityTexture: textures.cpp; ScaleSprite,
        SpriteViewMode: meshes.cpp) -------------------------------------------------------- */
void ShowEntity(Entity e);
void HideEntity(Entity e);                           /* not drawn, nor its children, until shown  */
void FreeEntity(Entity e);                           /* free the entity and all its children      */
void EntityTexture(Entity e, Texture t, int frame, int index);
void EntityBlend(Entity e, int blend);               /* 1 alpha, 2 multiply, 3 add                */
void EntityFX(Entity e, int fx); /* 1 full-bright, 2 vertex colours, 4 flat, 8 no fog, 16 no culling, 32 force blend */
void EntityOrder(Entity e, int order);               /* != 0: no depth test; >0 before, <0 after  */
void EntityAlpha(Entity e, float alpha);             /* 0..1                                      */
void EntityColor(Entity e, float red, float green, float blue); /* 0..255                        */
void ScaleSprite(Entity sprite, float x, float y);   /* half-sizes of the quad                    */
void SpriteViewMode(Entity sprite, int mode); /* 1 face camera, 2 fixed, 3 upright, 4 upright free */
                                              /* 3 turns about y toward the camera, 4 also tilts */
void CameraRange(Entity camera, float near_plane, float far_plane);

/* ---- Textures: textures.cpp ------------------------------------------------------------ */
#define E3D_MAX_IMAGE_PIXELS 67108864 /* 64 Mi pixels: 8192 x 8192, or 256 MiB as RGBA        */
Texture LoadTexture(const char* file, int flags); /* 1 colour 2 alpha 4 masked 8 mipmap 16/32 clamp u/v */
void ScaleTexture(Texture t, float u, float v);   /* coordinates scaled by 1/u, 1/v              */
void FreeTexture(Texture t);                      /* free it; entities using it lose it          */

#ifdef __cplusplus
}
#endif
#endif
