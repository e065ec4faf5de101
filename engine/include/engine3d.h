/* engine3d.h — the public C interface of libengine3d.so, a small fixed-function OpenGL engine.

   What it does
     Keeps a scene graph of entities (cameras, lights, pivots, meshes, primitives, sprites),
     loads textures, and draws the scene into the OpenGL context that is current when
     Graphics3D is called. It never opens a window and never swaps buffers.

   Use
     1. Open a window with a current GL context (SDL2, GLFW, the window runtime...).
     2. Graphics3D(width, height, 0, 0, 0) binds the engine to that context.
     3. CreateCamera(0), a light, and the things to see; each call returns an opaque handle.
     4. Every frame: move things, UpdateWorld(1), RenderWorld(), then swap buffers yourself.
     5. ClearWorld(1, 1, 1) frees everything. SetErrorHandler takes the error lines over.

   Space and angles (stated once, true for every operation)
     Left-handed: +x right, +y up, +z forward; a new entity faces +z. Distances in world units,
     angles in degrees. Rotation is yaw (about y), then pitch (about the turned x), then roll
     (about the turned z). Positive pitch lifts +z toward +y, positive yaw turns +z toward -x,
     positive roll tips +y toward +x. global = 1 means world space, 0 the parent's space.
     A triangle's front is where (v1 - v0) x (v2 - v0) points; backs are culled unless
     E3D_FX_NO_CULLING. Texture coordinates: u runs left to right across the image, v top to
     bottom (v = 0 is the image's first row); they repeat outside 0..1 unless clamped.

   Defaults
     Camera: perspective, 90 degree horizontal field of view (the vertical one follows the
     viewport's shape), range 1..1000, viewport the Graphics3D size, cleared to black. Light:
     white (255, 255, 255), directional, unlimited range. Ambient light (127, 127, 127). Entity:
     colour (255, 255, 255), alpha 1, blend E3D_BLEND_ALPHA, fx 0, order 0, shown, no texture.

   Drawing
     Every camera renders, in creation order. Order groups: orders > 0 (largest first, no depth
     test), then 0 (depth-tested), then < 0 (largest first, no depth test); within each, opaque
     entities first, then blended ones far to near. A lit surface -- a mesh, a sprite or the
     ground plane alike -- shows colour x texture x (ambient + lights), each light's share faded by
     its range and, for a spot light, cut to its cone; full-bright, colour x texture. At most 8
     lights are used, the first made.
     RenderWorld sets every GL state it uses and hands the context back with the texture matrix
     the identity on every unit, the alpha function GL_ALWAYS, 0, and the modelview current.

   Bad input
     One rule for every operation: an argument it cannot use changes nothing and is said in one
     error line naming the operation -- a dead handle or one of another kind, an entity of the
     wrong kind (CameraZoom on a mesh), a number that is not finite (NaN, infinity: the old value
     stays), a value outside what the operation takes (a reversed range, an unknown mode). What
     returns something then returns 0, -1 or 0.0 as its type says. Null handles alone are silent
     ("none"). Values the header calls clamped (segments, divisions) are clamped without a line.
     A missing or unreadable file gives one error line naming it and the reason, and a null
     handle. Error lines start "engine3d: " and go to stderr unless a handler is set; running out
     of memory inside an operation is one such line too, never an exception. Colours are 0..255
     and alphas 0..1, used as given (GL clamps colour). Images: PNG, JPEG, BMP, GIF, TGA; at most
     E3D_MAX_IMAGE_PIXELS pixels, else refused with one line (from the size the file's header
     states, before decoding), as is a header stating more than the file's bytes can fill (or a
     file too short for its own header, run-length data that ends early, a JPEG of more than 100
     scans or arithmetic-coded). PNG text and other chunks beyond the pixels are skipped. An
     image larger than the context's largest texture is shrunk to fit; an upload OpenGL rejects
     is reported in one line. Every texture is mip-mapped unless E3D_TEXTURE_NEAREST; its pixels
     are dropped once uploaded.

   Handles
     Entity, Texture and Surface handles are opaque values that carry a slot, their kind and a
     generation; they are checked on every call, never followed blindly: a texture or surface
     handle cast to Entity (or any other mix) is refused like a freed one. 0 means "none": as a
     parent it means the root, anywhere else the operation does nothing and returns 0 or -1. A
     handle whose object is gone -- freed by FreeEntity or FreeTexture, freed with an ancestor,
     its mesh freed (surfaces), or cleared by ClearWorld -- and a value the engine never gave
     out are refused the same way, with one error line naming the operation: never a crash, and
     never the newer object that took its place. A dead parent is not "none": Create and Load
     calls given one return 0 and EntityParent leaves the entity where it is. FreeEntity costs
     what the freed subtree holds, however many other entities there are.

   Brushes
     0 is the only brush: surfaces take their appearance (colour, alpha, texture, FX, blend) from
     their entity. CreateSurface ignores its brush and ClearWorld's brushes flag frees nothing.

   Left out on purpose
     Animation (UpdateWorld's anim_speed is accepted and unused), shaders, shadows, more than one
     texture layer per entity, texture frames, brushes, stencil effects, exclusive full-screen
     modes (the window belongs to the program).

   Where it lives
     engine/src/ is laid out by layer: scene/ (handles, entities, transforms, meshes), images/
     (decoders, pixel memory, mip levels, textures), render/ (camera, GL state, visibility, the
     ground, drawing), query/ (picking, collision) and api/ (error lines). Each section below
     names the file that holds its operations. */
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
  E3D_TEXTURE_CLAMP_V = 32,  /* v clamped to the edge instead of repeating                 */
  E3D_TEXTURE_NEAREST = 64   /* nearest texel: no filtering and no mip levels (pixel art)  */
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
enum { /* CameraFogMode modes */
  E3D_FOG_NONE = 0,            /* no fog (the default)                                     */
  E3D_FOG_LINEAR = 1           /* fades linearly to the fog colour between near and far    */
};

typedef struct E3DEntity* Entity;
typedef struct E3DTexture* Texture;
typedef struct E3DSurface* Surface;
typedef struct E3DBrush* Brush;

/* ---- Errors: api/diagnostics.cpp ------------------------------------------------------------- */
typedef void (*E3DErrorHandler)(const char* line, void* user);
void SetErrorHandler(E3DErrorHandler on_error, void* user); /* each error line ("engine3d: ...",
                                 no newline) goes to on_error(line, user) instead of stderr; 0
                                 restores stderr. A line is handed over only once the operation
                                 that said it is over and the engine's data is whole again (a
                                 half-made mesh freed, no list being walked, no file open), so
                                 the handler may call any engine operation, free or clear
                                 anything, or longjmp out: nothing leaks or dangles. An operation
                                 keeps at most 16 lines; the rest are counted in one more */

/* ---- Setup and world: api/world_api.cpp (drawing: render/) ----------------------------------- */
void Graphics3D(int width, int height, int depth, int mode, int rate); /* bind to the current GL
                                 context; width, height in pixels (<= 0: the GL viewport's size);
                                 depth, mode, rate unused (the window is the program's);
                                 no context, or one the engine cannot draw with (OpenGL ES, a
                                 core or forward-compatible profile: no fixed-function
                                 pipeline; no depth buffer): one error line, nothing drawn.
                                 Textures made before it wait and are uploaded here */
void UpdateWorld(float anim_speed);                       /* nothing moves by itself: a no-op  */
void RenderWorld(void);                                   /* clear and draw every camera's view */
void ClearWorld(int entities, int brushes, int textures); /* free what the non-zero flags name  */

/* --- Entities: api/entity_api.cpp (the shapes: scene/meshes.cpp, scene/primitives.cpp;
        LoadSprite: api/texture_api.cpp). parent 0: a root entity. A dead parent: 0. ------ */
Entity CreateCamera(Entity parent);                  /* see Defaults above                        */
Entity CreatePivot(Entity parent);                   /* invisible transform node                  */
Entity CreateSprite(Entity parent);                  /* quad (-1,-1)..(1,1), faces the camera     */
Entity CreateMesh(Entity parent);                    /* empty mesh, add surfaces to it            */
Entity CreateLight(int type, Entity parent);         /* E3D_LIGHT_*; any other type: one line and
                                                        a directional light                     */
Entity CreateSphere(int segments, Entity parent);    /* radius 1, 2n slices by n stacks, n 2..100
                                                        (clamped); u around, v pole (+y) to pole  */
Entity CreatePlane(int divisions, Entity parent);    /* endless ground at the entity's y, seen
                                                        from above, reaching the camera's far
                                                        range; a divisions x divisions grid
                                                        (1..256, clamped) for per-vertex light */
Entity CreateCube(Entity parent);                    /* (-1,-1,-1)..(1,1,1), each face textured
                                                        0..1, upright on the sides               */
Entity CreateCylinder(int segments, int solid, Entity parent); /* radius 1, y -1..1, segments
                                                        3..100 (clamped) around; solid 1 closes
                                                        both ends; u around, v top to bottom     */
Entity CreateCone(int segments, int solid, Entity parent); /* apex (0,1,0), base radius 1 at
                                                        y -1; as the cylinder otherwise          */
Entity LoadSprite(const char* file, int flags, Entity parent); /* CreateSprite + LoadTexture;
                                                        0 when the image cannot be loaded       */

/* ---- Meshes: api/mesh_api.cpp (MeshCullRadius: api/entity_api.cpp) --------------------------- */
Surface CreateSurface(Entity mesh, Brush brush);     /* new surface on a mesh; brush ignored      */
int AddVertex(Surface s, float x, float y, float z, float u, float v, float w); /* vertex index;
                                                        w unused; normals are made from the
                                                        triangles (area-weighted) before drawing */
void VertexColor(Surface s, int vertex, float red, float green, float blue, float alpha);
                                                     /* shown with E3D_FX_VERTEX_COLORS; bad
                                                        index refused; default white, alpha 1    */
int AddTriangle(Surface s, int v0, int v1, int v2);  /* triangle index, -1 for a bad vertex index */
void ScaleMesh(Entity mesh, float x, float y, float z); /* scale the vertices themselves          */
void FlipMesh(Entity mesh);                          /* reverse every triangle and normal         */
void MeshCullRadius(Entity e, float radius);         /* radius used for frustum culling; < 0:
                                                        from the geometry (the default)          */

/* ---- Transforms: api/transform_api.cpp (scene/transforms.cpp) -------------------------------- */
void PositionEntity(Entity e, float x, float y, float z, int global);
void ScaleEntity(Entity e, float x, float y, float z, int global); /* default 1, 1, 1           */
void RotateEntity(Entity e, float pitch, float yaw, float roll, int global); /* absolute        */
void TurnEntity(Entity e, float pitch, float yaw, float roll, int global);   /* relative: about
                                                        its own axes, or the world's (global 1)  */
void PointEntity(Entity e, Entity target, float roll); /* turn +z toward the target; same place:
                                                        nothing                                  */
void EntityParent(Entity e, Entity parent, int global); /* global 1 keeps the world transform;
                                                        a parent below e: nothing (no cycles)    */

/* ---- Reading transforms back, moving: api/transform_api.cpp. global 1: the world's values,
        0: the parent's space. A null handle reads 0. -------------------------------------- */
float EntityX(Entity e, int global);                 /* position                                  */
float EntityY(Entity e, int global);
float EntityZ(Entity e, int global);
float EntityPitch(Entity e, int global);             /* -90..90; angles RotateEntity takes back.
                                                        Global angles are those of the drawn +z
                                                        and +y axes, under any parent scale      */
float EntityYaw(Entity e, int global);               /* above -180, up to 180                     */
float EntityRoll(Entity e, int global);              /* above -180, up to 180; 0 when facing
                                                        straight up or down (all yaw then)       */
float EntityScaleX(Entity e, int global);            /* global: times every ancestor's scale      */
float EntityScaleY(Entity e, int global);
float EntityScaleZ(Entity e, int global);
void MoveEntity(Entity e, float x, float y, float z); /* step along its own (turned) axes, in its
                                                        parent's units (a parent scaled 2 makes
                                                        the step twice as long in the world)     */
void TranslateEntity(Entity e, float x, float y, float z, int global); /* step along the parent's
                                                        axes in its units, or the world's axes in
                                                        world units (global 1)                   */

/* ---- Appearance: api/entity_api.cpp (EntityTexture: api/texture_api.cpp; ScaleSprite,
        SpriteViewMode: api/mesh_api.cpp) ---------------------------------------------- */
void ShowEntity(Entity e);
void HideEntity(Entity e);                           /* not drawn, nor its children, until shown  */
void FreeEntity(Entity e);                           /* free the entity and all its children      */
void EntityTexture(Entity e, Texture t, int frame, int index); /* frame unused; index 0 only
                                                        (one layer; others ignored); t 0: nothing */
void EntityBlend(Entity e, int blend);               /* E3D_BLEND_*; others refused              */
void EntityFX(Entity e, int fx);                     /* E3D_FX_* bits combined; 0: none           */
void EntityOrder(Entity e, int order);               /* != 0: no depth test; >0 before, <0 after  */
void EntityAlpha(Entity e, float alpha);             /* 0..1; 0 is neither drawn nor picked, but
                                                        still collides (HideEntity: none of the
                                                        three)                                   */
void EntityColor(Entity e, float red, float green, float blue); /* 0..255; for a light its colour */
void ScaleSprite(Entity sprite, float x, float y);   /* half-sizes of the quad (default 1, 1)     */
void SpriteViewMode(Entity sprite, int mode);        /* E3D_SPRITE_*; others refused             */
void CameraRange(Entity camera, float near_plane, float far_plane); /* default 1, 1000; needs
                                                        0 < near < far, else refused             */

/* ---- Collisions: query/collision.cpp. Meshes (CreateMesh, primitives, LoadMesh) and ground
        planes, not hidden ones (alpha 0 still collides). Two meshes touch where their surfaces
        share a point: one wholly inside another does not touch it. A mesh touches a ground
        plane where any of its vertices is at or below the plane's height (the ground is solid
        below, without end). Each mesh keeps a tree of its triangles, built at its first query
        and rebuilt after its geometry changes, so a query costs about the log of the triangles
        it could hit.
        After each EntitiesTouch or EntityCollided that touched, the contact of the first
        entity a with the second b (all 0 when they did not touch); between two meshes it is
        worked out when first read, from the meshes as they were placed at the query (moving,
        changing or freeing them before reading does not change it):
          A meeting triangle is one that shares a point with a triangle of the other mesh.
          normal and depth: each meeting triangle gives a direction, b's their unit front
            normals and a's theirs reversed (a mirroring transform turns fronts over, as on
            screen). Along a direction n, a's meeting triangles reach down to the least p.n of
            their vertices p, and b's up to the greatest; the depth along n is the second less
            the first. The normal is the direction of least depth (a moved by depth along it
            clears b's meeting triangles), the depth that least, at least 0. With a ground
            plane: +y pushing the mesh up (-y when the plane is a), and the plane's height less
            the mesh's lowest vertex.
          point: the centre of the overlap of the world boxes round a's and b's meeting
            triangles; with a ground plane, the centre in x and z of the box round the mesh's
            triangles that reach its height, at that height. ------------------------------- */
int EntitiesTouch(Entity a, Entity b);               /* 1 when they touch now, else 0            */
Entity EntityCollided(Entity e);                     /* the first-made mesh or ground plane e
                                                        touches now, or 0; contact of e with it  */
float CollisionX(void);                              /* the contact point, world units            */
float CollisionY(void);
float CollisionZ(void);
float CollisionNX(void);                             /* the unit normal pushing a out of b        */
float CollisionNY(void);
float CollisionNZ(void);
float CollisionDepth(void);                          /* >= 0, world units along the normal        */

/* ---- Mesh files: api/mesh_api.cpp (reading: scene/mesh_file.cpp) --------------------------- */
#define E3D_MAX_MESH_FILE_BYTES 134217728 /* 128 MiB: larger files are refused with one line  */
Entity LoadMesh(const char* file, Entity parent); /* Wavefront OBJ (v, vt, vn, f, o, g, mtllib,
                                     usemtl; a polygon of n corners becomes a fan of n - 2
                                     triangles), one surface per object or group and material;
                                     OBJ's right-handed space mirrored in z (its +z front faces a
                                     camera looking along +z), v turned to count from the image's
                                     top; normals made where the file has none. Time linear in the
                                     file, memory a few times it. Materials: each .mtl and map_Kd
                                     image is found beside the OBJ file (never in the working
                                     folder), regular files only; Kd multiplies the entity colour
                                     on that surface, map_Kd (loaded as E3D_TEXTURE_COLOR) shows
                                     there unless the entity has a texture of its own. A missing
                                     .mtl, unknown material or bad image: one error line each, the
                                     mesh loaded without that material. Missing, not a regular
                                     file (a FIFO refused at once), too large, no faces, a face
                                     index out of range (relative ones included) or a coordinate
                                     not a finite number: one error line and 0 */

/* --- Cameras and lights: api/camera_api.cpp, query/picking.cpp (drawn by render/). A camera
        operation given another kind of entity, or NaN, does nothing but say so. ------- */
void CameraZoom(Entity camera, float zoom);          /* 1 / tan(half the horizontal field of
                                                        view): 1 is 90 deg (default), 2 about
                                                        53 deg; <= 0 refused                     */
void CameraViewport(Entity camera, int x, int y, int width, int height); /* window pixels from
                                                        the top left; width or height <= 0: the
                                                        whole Graphics3D size (the default); each
                                                        value clamped to +-2^24                  */
void CameraClsColor(Entity camera, float red, float green, float blue); /* 0..255; the camera
                                                        then clears its viewport to it before
                                                        drawing. Without, it draws over what is
                                                        there: black at the start of each
                                                        RenderWorld, or the cameras before it    */
void CameraFogMode(Entity camera, int mode);         /* E3D_FOG_*; others refused. Entities with
                                                        E3D_FX_NO_FOG are never fogged           */
void CameraFogRange(Entity camera, float near_distance, float far_distance); /* eye distances
                                                        where fog starts and is whole; default 1,
                                                        1000; needs 0 <= near < far, else refused */
void CameraFogColor(Entity camera, float red, float green, float blue); /* 0..255, default black */
void LightColor(Entity light, float red, float green, float blue); /* 0..255, default white; as
                                                        EntityColor on a light                   */
void LightRange(Entity light, float range);          /* point and spot lights: half strength at
                                                        this distance, 1 / (1 + (d / range)^2);
                                                        <= 0: never fades (the default)          */
void LightCone(Entity light, float degrees);         /* spot lights: the half-angle round +z they
                                                        light, above 0 up to 90; default 45      */
void AmbientLight(float red, float green, float blue); /* 0..255 for every lit surface; default
                                                        127, 127, 127                            */
int CameraProject(Entity camera, float x, float y, float z, float* window_x, float* window_y);
                                                     /* world point -> window pixel (from the top
                                                        left, as mouse positions); 1 when it lies
                                                        in front of the camera, else 0 and the
                                                        outputs untouched; either output may be
                                                        null                                     */
Entity CameraPick(Entity camera, float window_x, float window_y); /* the nearest shown mesh or
                                                        ground plane whose drawn front (or back,
                                                        with E3D_FX_NO_CULLING) is under that
                                                        window point, within the camera's range;
                                                        0 for none. Sprites are not picked       */
Entity LinePick(float x, float y, float z, float dx, float dy, float dz, float length);
                                                     /* the nearest shown mesh or ground plane
                                                        whose drawn front (or back, as above) the
                                                        ray from (x, y, z) along (dx, dy, dz)
                                                        meets within length world units; the
                                                        direction need not be unit; the ground
                                                        is endless here. 0 for none; a zero or
                                                        non-finite direction, a non-finite start
                                                        or a length not > 0: one line and 0      */
Entity PickedEntity(void);                           /* what the last CameraPick or LinePick
                                                        found, or 0. Alpha 0 is never picked     */
float PickedX(void);                                 /* where on it, in the world (0 for none)    */
float PickedY(void);
float PickedZ(void);
float PickedNX(void);                                /* the unit normal of the surface there, in  */
float PickedNY(void);                                /* the world, turned to face the ray's start */
float PickedNZ(void);                                /* (0, 0, 0 for none)                        */
float PickedDistance(void);                          /* world units from the camera (CameraPick)
                                                        or the ray's start (LinePick); 0: none   */
Surface PickedSurface(void);                         /* the mesh's surface hit; 0 for none and
                                                        for a ground plane                       */
int PickedTriangle(void);                            /* its triangle index (as AddTriangle gave
                                                        it); -1 for none and for a ground plane  */

/* ---- Textures: api/texture_api.cpp (loading and uploads: images/) -------------------------- */
#define E3D_MAX_IMAGE_PIXELS 67108864 /* 64 Mi pixels: 8192 x 8192, or 256 MiB as RGBA        */
Texture LoadTexture(const char* file, int flags); /* E3D_TEXTURE_* bits; 0 when it cannot load.
                                                     Regular files only: a FIFO, directory or
                                                     device is refused at once. A file loaded
                                                     again with the same flags, unchanged, is
                                                     not decoded again: the GL texture is shared */
Texture LoadTextureMemory(const void* data, int size, int flags); /* an encoded PNG, JPEG, GIF or
                                                     BMP image of size bytes (TGA is told by a
                                                     file name only); as LoadTexture otherwise   */
Texture CreateTexture(const unsigned char* rgba, int width, int height, int flags); /* from
                                                     width x height texels of 4 bytes (r, g, b,
                                                     a), rows top to bottom, copied; its alpha
                                                     is used as given; flags as LoadTexture.
                                                     No pixels, or a size outside 1 ..
                                                     E3D_MAX_IMAGE_PIXELS: one line and 0        */
int TextureWidth(Texture t);                      /* size in texels as the engine holds it (an  */
int TextureHeight(Texture t);                     /* image shrunk to fit the context gives the
                                                     shrunk size); 0 for a null handle           */
void ScaleTexture(Texture t, float u, float v);   /* coordinates scaled by 1/u, 1/v (0.5 repeats
                                                     the image twice across)                     */
void FreeTexture(Texture t);                      /* free it; entities using it lose it. Costs
                                                     the same however many textures there are
                                                     (a pass over the entities only for one an
                                                     entity holds)                               */

/* ---- Frame grab: render/frame_grab.cpp. The frame as drawn so far in the current GL context
        (after RenderWorld, before the buffers are swapped), Graphics3D's size. ------------- */
int GrabFrame(unsigned char* rgba, int width, int height); /* into width x height x 4 bytes
                                                     (r, g, b, a), rows top to bottom; width and
                                                     height must be Graphics3D's. 1 done; no
                                                     buffer, another size or no Graphics3D yet:
                                                     one line and 0, the buffer untouched        */
int SaveFrame(const char* file);                  /* as GrabFrame, written as an RGBA PNG file
                                                     (replaced if it exists). 1 done; no name,
                                                     no Graphics3D or a file that cannot be
                                                     written: one line and 0                     */

#ifdef __cplusplus
}
#endif
#endif
